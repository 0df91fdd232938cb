#pragma once

namespace engine {
class TypeRegistry;
}

/// Registers the word-blocks component types and their scene fields and operations.
void RegisterWordBlocksTypes(engine::TypeRegistry& registry);
