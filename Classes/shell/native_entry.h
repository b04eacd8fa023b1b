// The library's native entry: what the host's engine glue calls once when
// the library starts, before any GL surface exists. It creates the one
// GameApplication; the host then drives it through eng::Application.
#pragma once

extern "C" void lovrelle_native_entry();
