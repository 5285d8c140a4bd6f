#pragma once
// Shared libraries opened the first time they are needed instead of by the
// loader at start-up: every library named at link time costs each start of
// the viewer its mapping and relocation, also when no picture is imported
// and no picture needs fewer colours.
#include <dlfcn.h>

namespace qor {

// The library by its soname, or null when it is not installed.
inline void* OpenLateLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Binds f to the library's symbol name; false when it has none.
template <typename F>
bool BindLate(void* library, const char* name, F& f) {
  f = library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
  return f != nullptr;
}

}  // namespace qor
