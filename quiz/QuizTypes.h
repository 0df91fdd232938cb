#pragma once

namespace engine {
class TypeRegistry;
}

/// Registers the quiz types for scene files: Game_Controller, and the shell parts it works with
/// (Music, Sounds, Effect_Button); the rest of the shell registers in RegisterShellTypes.
void RegisterQuizTypes(engine::TypeRegistry& registry);
