// Includes of its own layer, of one below and of the frame, which pass.
#include "frame/host/pf_effect.h"
#include "headless_host/core/ledger.h"
#include "headless_host/releases.h"
