#pragma once
#include <string>

#include "engine/Component.h"

/// Leaves word blocks for the quiz scene: on the back key, or from the on-screen back button that
/// phones and browsers without a back key need.
class WordBlocksBack : public engine::Component {
  public:
    std::string scene = "Quiz";

    /// Asks for the scene load; it happens at the end of the frame.
    void Back();

  protected:
    void Update() override;
};
