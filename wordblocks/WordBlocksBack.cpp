#include "wordblocks/WordBlocksBack.h"

#include "engine/Engine.h"

void WordBlocksBack::Back() {
    engine().LoadScene(scene);
}

void WordBlocksBack::Update() {
    if (engine().input().backKeyUp()) Back();
}
