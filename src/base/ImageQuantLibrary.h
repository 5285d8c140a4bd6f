#pragma once
// libimagequant, opened the first time a palette is to be chosen
// (LateLibrary.h): for the sixel registers of pictures of more colours than
// the terminal has, and for the importer's figures.
#include <libimagequant.h>

namespace qor {

struct ImageQuantLibrary {
  bool loaded = false;  // every function below is there
  decltype(&liq_attr_create) attrCreate = nullptr;
  decltype(&liq_attr_destroy) attrDestroy = nullptr;
  decltype(&liq_set_max_colors) setMaxColours = nullptr;
  decltype(&liq_set_speed) setSpeed = nullptr;
  decltype(&liq_histogram_create) histogramCreate = nullptr;
  decltype(&liq_histogram_add_colors) histogramAddColours = nullptr;
  decltype(&liq_histogram_quantize) histogramQuantise = nullptr;
  decltype(&liq_histogram_destroy) histogramDestroy = nullptr;
  decltype(&liq_image_create_rgba) imageCreate = nullptr;
  decltype(&liq_image_quantize) imageQuantise = nullptr;
  decltype(&liq_image_destroy) imageDestroy = nullptr;
  decltype(&liq_set_dithering_level) setDithering = nullptr;
  decltype(&liq_write_remapped_image) writeRemapped = nullptr;
  decltype(&liq_get_palette) getPalette = nullptr;
  decltype(&liq_result_destroy) resultDestroy = nullptr;
};

// Opened on the first call.
const ImageQuantLibrary& ImageQuant();

}  // namespace qor
