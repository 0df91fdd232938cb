#include "wordblocks/WordBlocksBack.h"

#include "engine/Engine.h"

void WordBlocksBack::Update() {
    if (engine().input().backKeyUp()) engine().LoadScene(scene);
}
