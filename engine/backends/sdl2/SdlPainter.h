#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Backend.h"
#include "engine/Texture.h"
#include "engine/backends/sdl2/SdlText.h"

namespace engine::sdl2 {

/// Draws draw lists with an SDL renderer, cheaply enough for the software renderer: opaque fills
/// without blending (every call sets its blend mode), rounded rectangles from plain fills and cached
/// corner pieces, texts with their alpha (and a shadow drawn just before them) baked into one cached
/// texture, pictures scaled and tinted once to their drawn size, a translucent fill that lies on one
/// plain opaque fill drawn as the opaque colour the blend gives, and nothing of what a later opaque
/// fill covering the whole screen hides.
class Painter {
  public:
    /// text may be nullptr: texts are then not drawn. Pictures are pre-scaled on a software renderer
    /// only; a hardware one scales them as it draws.
    Painter(SDL_Renderer* renderer, TextRenderer* text, bool software);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    /// Draws the list onto the renderer's target of width x height pixels (does not present).
    /// target: the software renderer's surface, if there is one, for blending texts straight into it.
    void Draw(const DrawList& list, int width, int height, SDL_Surface* target = nullptr);
    /// Releases cached textures left undrawn for a while, and the oldest texts beyond a bound.
    void Evict();
    /// Releases every cached text.
    void ClearTexts();

    /// Texts rendered by the font library, and text textures drawn again from the cache.
    struct Stats {
        long long textsMade = 0;
        long long textsReused = 0;
        size_t textEntries = 0;
        long long picturesScaled = 0;
    };
    Stats stats() const;

  private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        /// The texture's pixels (ARGB8888), kept for texts blended straight into a software target.
        SDL_Surface* pixels = nullptr;
        int width = 0, height = 0;
        /// Where the texture's top-left lies from the drawn box's (texts keep only their ink).
        int offsetX = 0, offsetY = 0;
        bool opaque = false;
        unsigned long long lastFrame = 0;
    };
    struct GpuTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        unsigned long long lastFrame = 0;
    };
    // What is already on the screen in a region: a plain opaque colour, or anything else.
    struct Drawn {
        SDL_Rect rect;
        bool plain;
        SDL_Color color;
    };

    void DrawItemAt(const std::vector<DrawItem>& items, size_t index, const SDL_Rect& clip,
                    std::vector<bool>& done);
    void Fill(const DrawItem& item, const SDL_Rect& clip);
    void FillRounded(const DrawItem& item, const SDL_Rect& clip);
    void FillTurned(const DrawItem& item);
    void DrawText(const DrawItem& item, const DrawItem* over, const SDL_Rect& clip);
    /// A later text of the same string and box, a little offset, with nothing drawn between them
    /// over either: drawn together with the one at index (its shadow) from one texture.
    const DrawItem* ShadowPartner(const std::vector<DrawItem>& items, size_t index, std::vector<bool>& done);
    void DrawPicture(const DrawItem& item, const SDL_Rect& clip);
    void PlainRect(const SDL_Rect& r, SDL_Color c, const SDL_Rect& clip);
    /// A translucent fill: opaque where the screen holds one plain colour (the colour the blend
    /// gives), blended elsewhere.
    void TranslucentRect(const SDL_Rect& r, SDL_Color c, const SDL_Rect& clip);
    void SplitOverPlain(const SDL_Rect& r, size_t below, SDL_Color c, int& budget,
                        std::vector<std::pair<SDL_Rect, SDL_Color>>& plain,
                        std::vector<SDL_Rect>& blended) const;
    /// The colour on screen under all of r when it is one plain opaque colour.
    bool PlainUnder(const SDL_Rect& r, SDL_Color& under) const;
    /// Whether records below `below` show one plain colour over all of r.
    bool PlainCover(const SDL_Rect& r, size_t below, SDL_Color& color, bool& found, int& budget) const;
    void Record(const SDL_Rect& r, const SDL_Rect& clip, bool plain, SDL_Color c = {});
    SDL_Surface* TextSurface(const DrawItem& item);
    /// The text (with its shadow under it when over is given), alone or laid on a plain colour.
    const Cached* TextTexture(const DrawItem& item, const DrawItem* over, int dx, int dy,
                              const SDL_Color* under);
    const Cached* Corners(int radius, SDL_Color color);
    SDL_Texture* Upload(const Texture2D& tex);
    /// The picture at w x h with its tint, alone or laid on a plain colour.
    const Cached* ScaledPicture(const DrawItem& item, int w, int h, const SDL_Color* under);

    SDL_Renderer* renderer_;
    SDL_Surface* target_ = nullptr;
    TextRenderer* text_;
    bool software_;
    unsigned long long frame_ = 0;
    std::vector<Drawn> drawn_;
    std::unordered_map<std::string, Cached> texts_;
    struct Surface {
        SDL_Surface* surface = nullptr;
        unsigned long long lastFrame = 0;
    };
    std::unordered_map<std::string, Surface> textSurfaces_;
    std::unordered_map<uint64_t, Cached> corners_;
    std::unordered_map<std::string, Cached> pictures_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    Stats stats_;
    // A text texture of this draw was made rather than found in the cache.
    bool made_ = false;
};

}  // namespace engine::sdl2
