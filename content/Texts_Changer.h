#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "content/Word_Database.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

/// Writes the fixed captions of the quiz scene in the stored language ("numberLanguae").
class Texts_Changer : public engine::Component {
  public:
    /// The record of "Words_Database", set again on every scene load.
    static engine::Ref<Word_Database> wordsDB;
    /// The labels written on the confirmation window template ("TextOk", "TextNo"). Templates are
    /// scene data that code cannot change, so the quiz applies these to every window it copies.
    static std::optional<std::string> windowOkText;
    static std::optional<std::string> windowNoText;

    /// Writes every caption from wordsDB's interface texts; an error line for each missing object.
    static void Refresh_Language();
    /// Sets the text of a world label or a UI text on the object; false when it has neither.
    static bool SetText(engine::GameObject* go, std::string_view text);
    /// The text of a world label or UI text on the object, "" when it has neither.
    static std::string GetText(const engine::GameObject* go);

  protected:
    /// Runs when the component wakes, while the scene loads.
    void Awake() override;
};
