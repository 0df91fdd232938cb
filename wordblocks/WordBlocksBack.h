#pragma once
#include <string>

#include "engine/Component.h"

/// The back key on the word-blocks scene goes back to the quiz's scene.
class WordBlocksBack : public engine::Component {
  public:
    std::string scene = "Quiz";

  protected:
    void Update() override;
};
