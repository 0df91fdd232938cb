#pragma once
#include <string>

#include "engine/Engine.h"

/// A quiz level played apart from the level pages (today's puzzle, a shared level that is locked
/// here): it keeps the choice of category and level that it replaced and puts that back when it ends.
/// Held in a class-level value, so it crosses the reloads of the quiz scene.
class LevelApart {
  public:
    explicit operator bool() const { return on_; }
    /// Chooses CATEGORY's LEVEL; the choice of before is kept only when not apart already, so a
    /// second level apart still ends on the pages' own choice.
    void Begin(const std::string& category, int level);
    /// Puts the choice of before back; nothing when not apart.
    void End();
    /// Ends it when the scene woke away from the quiz page (a load to another page).
    void EndAwayFromQuiz(engine::Engine& engine);
    void Reset() { *this = LevelApart(); }

  private:
    bool on_ = false;
    std::string savedCategory_;
    int savedLevel_ = -1;
};
