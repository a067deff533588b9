// The one wrong include: the core reaching up into the runtime.
#include "headless_host/core/ledger.h"
#include "headless_host/driving/effect_instance.h"
