// The skeleton runtime reaching into the desktop program: not found.
#include "app/script.h"
