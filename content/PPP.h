#pragma once
#include "content/NewPPrefs.h"

/// A shorter name for NewPPrefs; adds nothing.
class PPP : public NewPPrefs {};
