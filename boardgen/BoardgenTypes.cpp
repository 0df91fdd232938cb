#include "boardgen/BoardgenTypes.h"

#include "boardgen/WordBoardCreator.h"
#include "engine/TypeRegistry.h"

void RegisterBoardgenTypes(engine::TypeRegistry& registry) {
    // No scene fields: generations are started from code.
    registry.Register<WordBoardCreator>("WordBoardCreator");
}
