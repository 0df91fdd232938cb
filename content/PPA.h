#pragma once
#include "content/PlayerPrefsArray.h"

/// A shorter name for PlayerPrefsArray; adds nothing.
class PPA : public PlayerPrefsArray {};
