#pragma once

namespace engine {
class TypeRegistry;
}

/// Registers the board generator's component types ("WordBoardCreator"), so scenes can hold them.
void RegisterBoardgenTypes(engine::TypeRegistry& registry);
