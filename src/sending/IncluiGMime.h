#pragma once

// A GIO (que a GMime puxa) tem um campo chamado "signals", que o Qt define como macro.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
