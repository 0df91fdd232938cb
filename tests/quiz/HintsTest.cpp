#include "QuizFixture.h"
