#pragma once

namespace engine {
class TypeRegistry;
}

/// Registers the content types for scene files: Word_Database, Texts_Changer and the settings
/// encodings (NewPPrefs, PlayerPrefsArray, PPP, PPA).
void RegisterContentTypes(engine::TypeRegistry& registry);
