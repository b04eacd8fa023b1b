// An include climbing out of its folder, which the compiler would find next
// to the file: refused before anything compiles.
#include "../Classes/base/globals.h"
