/*
 * Opens libimagequant at run time and hands out one shared table of its functions, filled on the
 * first call and kept for the rest of the run.
 */
#include "base/ImageQuantLibrary.h"

#include "base/LateLibrary.h"

namespace qor {

const ImageQuantLibrary& ImageQuant() {
  static const ImageQuantLibrary quant = [] {
    ImageQuantLibrary l;
    void* library = OpenLateLibrary("libimagequant.so.0");
    // The chain stops at the first symbol that is missing and leaves the later pointers null, so
    // callers must test loaded before they use any of them. A null library fails at the first
    // link, and the attempt is not repeated.
    l.loaded =
        BindLate(library, "liq_attr_create", l.attrCreate) && BindLate(library, "liq_attr_destroy", l.attrDestroy) &&
        BindLate(library, "liq_set_max_colors", l.setMaxColours) && BindLate(library, "liq_set_speed", l.setSpeed) &&
        BindLate(library, "liq_histogram_create", l.histogramCreate) &&
        BindLate(library, "liq_histogram_add_colors", l.histogramAddColours) &&
        BindLate(library, "liq_histogram_quantize", l.histogramQuantise) &&
        BindLate(library, "liq_histogram_destroy", l.histogramDestroy) &&
        BindLate(library, "liq_image_create_rgba", l.imageCreate) &&
        BindLate(library, "liq_image_quantize", l.imageQuantise) &&
        BindLate(library, "liq_image_destroy", l.imageDestroy) &&
        BindLate(library, "liq_set_dithering_level", l.setDithering) &&
        BindLate(library, "liq_write_remapped_image", l.writeRemapped) &&
        BindLate(library, "liq_get_palette", l.getPalette) && BindLate(library, "liq_result_destroy", l.resultDestroy);
    return l;
  }();
  return quant;
}

}  // namespace qor
