// Game code drawing with GL directly: stopped.
#include <GLES2/gl2.h>
