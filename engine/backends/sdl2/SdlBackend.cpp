#include "engine/backends/sdl2/SdlBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/Checks.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/backends/sdl2/PngWriter.h"
#include "engine/backends/sdl2/SdlPainter.h"
#include "engine/backends/sdl2/SdlText.h"
#include "engine/ui/TextLayout.h"

namespace engine::sdl2 {

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless target
    bool software = false;
    bool vsync = false;
    int width = 0, height = 0;
    int refreshRate = 60;
    bool quit = false;
    bool ttfStarted = false;
    bool audioOpen = false;
    unsigned long long frame = 0;
    Uint64 perfFreq = 1;
    Uint64 lastFrameTicks = 0;
    TextRenderer text;
    bool textReady = false;
    std::unique_ptr<Painter> painter;
    PresentStats presents;
    // Something asks for the next frame to be drawn even if its list is the same (exposed, resized).
    bool redraw = true;
    bool presentedThisFrame = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks;
    // A looping voice is streamed as the mixer's one music stream rather than decoded whole: a song
    // is minutes of samples (time at start-up, megabytes held).
    Mix_Music* music = nullptr;
    int musicVoice = 0;
    std::vector<int> channelVoice;
    std::unordered_map<int, int> voiceChannel;
    int nextVoice = 1;
    std::unordered_map<SDL_FingerID, int> fingers;
    int nextFinger = 0;
    std::vector<std::string> screenshotPaths;
    bool screenshotWritten = false;

    ~Impl() {
        painter.reset();
        if (audioOpen) {
            Mix_HaltChannel(-1);
            StopMusic();
            for (auto& [p, c] : chunks) Mix_FreeChunk(c);
            Mix_CloseAudio();
            Mix_Quit();
        }
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        text.Close();
        if (ttfStarted) TTF_Quit();
        SDL_Quit();
    }

    void StopMusic() {
        if (!music) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
        musicVoice = 0;
    }

    void UpdateSize() {
        int w = 0, h = 0;
        if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0) {
            width = w;
            height = h;
        }
    }

    void WriteScreenshots() {
        screenshotWritten = !screenshotPaths.empty();
        // Read a band at a time: a whole frame (and its encoded copy) would be the largest thing
        // the game holds.
        const PngRows rows = [this](int y, int count, uint8_t* out) {
            const SDL_Rect band{0, y, width, count};
            if (SDL_RenderReadPixels(renderer, &band, SDL_PIXELFORMAT_RGBA32, out, width * 4) != 0)
                return false;
            // The screen has no transparency, whatever the clear colours' alpha was.
            const size_t n = static_cast<size_t>(width) * static_cast<size_t>(count) * 4;
            for (size_t i = 3; i < n; i += 4) out[i] = 255;
            return true;
        };
        for (const auto& path : screenshotPaths) {
            std::string error;
            if (!WritePngStreamed(path, width, height, rows, error)) {
                log::Error("SDL: the screenshot " + path + " cannot be written: " + error);
                screenshotWritten = false;
            }
        }
        screenshotPaths.clear();
    }

    Vector2 WindowToScreen(int x, int y) const {
        int ww = width, wh = height;
        if (window) SDL_GetWindowSize(window, &ww, &wh);
        const float sx = ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1;
        const float sy = wh > 0 ? static_cast<float>(height) / static_cast<float>(wh) : 1;
        return {static_cast<float>(x) * sx, static_cast<float>(height) - static_cast<float>(y) * sy};
    }
};

std::pair<int, int> SdlBackend::FitWindow(int width, int height, int usableWidth, int usableHeight,
                                          int frameWidth, int frameHeight) {
    const long long w = usableWidth - frameWidth, h = usableHeight - frameHeight;
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0) return {width, height};
    // The larger size of the shape that fits both ways, in whole pixels.
    long long fitW = w, fitH = w * height / width;
    if (fitH > h) {
        fitH = h;
        fitW = h * width / height;
    }
    if (fitW < 1 || fitH < 1) return {width, height};
    return {static_cast<int>(fitW), static_cast<int>(fitH)};
}

namespace {

// A volume of 0..1 on the mixer's scale.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME));
}

// The largest window of the shape that the first display's usable area holds, centred there, as
// x, y, width, height; the asked size, centred, when the area is unknown. A window is opened at its
// place at once: moved after it opened, it keeps its first place on a desktop without a window
// manager (the old size's centre, off the top edge).
SDL_Rect FittedPlace(int width, int height) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), width, height};
    const auto [w, h] = SdlBackend::FitWindow(width, height, usable.w, usable.h, 0, 0);
    return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

// Once open, a window with a frame (a window manager's) is fitted again with the frame counted.
void FitToDisplay(SDL_Window* window, int width, int height) {
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        log::Warning(std::string("SDL: the display's usable area is unknown (") + SDL_GetError() +
                     "); the window keeps " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    if (top + left + bottom + right == 0) return;
    const auto [w, h] = SdlBackend::FitWindow(width, height, usable.w, usable.h, left + right, top + bottom);
    SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, usable.x + left + (usable.w - left - right - w) / 2,
                          usable.y + top + (usable.h - top - bottom - h) / 2);
}

}  // namespace

SdlBackend::SdlBackend() : impl_(std::make_unique<Impl>()) {}
SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0 || options.width > 16384 || options.height > 16384) {
        error = "the window size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                " is out of range";
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The engine makes the pointer from the first finger itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL cannot start video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    Impl& m = *b->impl_;
    m.perfFreq = SDL_GetPerformanceFrequency();
    if (options.headless) {
        m.surface =
            SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
        m.renderer = m.surface ? SDL_CreateSoftwareRenderer(m.surface) : nullptr;
        m.software = true;
    } else {
        const SDL_Rect place =
            options.fitDisplay
                ? FittedPlace(options.width, options.height)
                : SDL_Rect{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                           options.width, options.height};
        m.window = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.w, place.h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
        if (!m.window) {
            error = std::string("SDL cannot open a window: ") + SDL_GetError();
            return nullptr;
        }
        if (options.fitDisplay) FitToDisplay(m.window, options.width, options.height);
        m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m.renderer) {
            log::Warning(std::string("SDL: no hardware renderer (") + SDL_GetError() +
                         "), using the software renderer");
            m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
            m.software = true;
        }
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(m.window), &mode) == 0 &&
            mode.refresh_rate > 0)
            m.refreshRate = mode.refresh_rate;
    }
    if (!m.renderer) {
        error = std::string("SDL cannot make a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m.renderer, &info) == 0) {
        m.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        if (info.flags & SDL_RENDERER_SOFTWARE) m.software = true;
    }
    m.width = options.width;
    m.height = options.height;
    m.UpdateSize();
    if (TTF_Init() != 0) {
        log::Error(std::string("SDL_ttf cannot start: ") + TTF_GetError() + "; texts are not drawn");
    } else {
        m.ttfStarted = true;
        std::string textError;
        m.textReady = m.text.Init(textError);
        if (!m.textReady) log::Error("Text: " + textError + "; texts are not drawn");
    }
    m.painter = std::make_unique<Painter>(m.renderer, m.textReady ? &m.text : nullptr, m.software);
    if (options.audio) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log::Warning(std::string("SDL: no audio (") + SDL_GetError() + "); the game runs silent");
        } else {
            Mix_Init(MIX_INIT_OGG);
            m.audioOpen = true;
            m.channelVoice.assign(static_cast<size_t>(Mix_AllocateChannels(32)), 0);
        }
    }
    m.lastFrameTicks = SDL_GetPerformanceCounter();
    return b;
}

void SdlBackend::PollEvents(Input& input) {
    Impl& m = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                m.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    m.UpdateSize();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    m.redraw = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                m.redraw = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.PointerDown(m.WindowToScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.PointerUp(m.WindowToScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.PointerMove(m.WindowToScreen(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const Vector2 p{e.tfinger.x * static_cast<float>(m.width),
                                (1 - e.tfinger.y) * static_cast<float>(m.height)};
                auto it = m.fingers.find(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) {
                    const int id = it != m.fingers.end() ? it->second : m.nextFinger++;
                    m.fingers[e.tfinger.fingerId] = id;
                    input.TouchDown(id, p);
                } else if (it != m.fingers.end()) {
                    if (e.type == SDL_FINGERMOTION) {
                        input.TouchMove(it->second, p);
                    } else {
                        input.TouchUp(it->second, p);
                        m.fingers.erase(it);
                    }
                }
                break;
            }
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                    input.BackKeyReleased();
                break;
            case SDL_KEYDOWN: {
                const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                switch (e.key.keysym.sym) {
                    case SDLK_TAB:
                        input.KeyDown(Key::Tab, shift);
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        input.KeyDown(Key::Enter, shift);
                        break;
                    case SDLK_SPACE:
                        input.KeyDown(Key::Space, shift);
                        break;
                    case SDLK_BACKSPACE:
                        input.KeyDown(Key::Backspace, shift);
                        break;
                    default:
                        break;
                }
                break;
            }
            case SDL_TEXTINPUT:
                // Letters come as text, composed by the system's input method where there is one.
                if (e.text.text[0] != ' ') input.TextTyped(e.text.text);
                break;
            default:
                break;
        }
    }
}

int SdlBackend::screenWidth() const {
    return impl_->width;
}
int SdlBackend::screenHeight() const {
    return impl_->height;
}

void SdlBackend::Present(const DrawList& list) {
    Impl& m = *impl_;
    ++m.frame;
    m.presentedThisFrame = false;
    // The screen still shows this picture: leave it.
    if (list.sameAsLast && !m.redraw && m.screenshotPaths.empty()) {
        ++m.presents.skipped;
        return;
    }
    m.redraw = false;
    ++m.presents.drawn;
    SDL_Surface* target =
        m.surface ? m.surface : (m.software && m.window ? SDL_GetWindowSurface(m.window) : nullptr);
    m.painter->Draw(list, m.width, m.height, target);
    if (!m.screenshotPaths.empty()) m.WriteScreenshots();
    SDL_RenderPresent(m.renderer);
    // Start-up is judged by when this line shows.
    if (m.presents.drawn == 1) log::Info("First frame drawn");
    m.presentedThisFrame = true;
    m.painter->Evict();
}

Vector2 SdlBackend::MeasureText(std::string_view text, float fontPixels) {
    if (!impl_->textReady) return {static_cast<float>(text.size()) * fontPixels * 0.55f, fontPixels * 1.2f};
    return impl_->text.Measure(text, fontPixels);
}

int SdlBackend::PlayVoice(const AudioClip& clip, bool loop, float volume) {
    Impl& m = *impl_;
    if (!m.audioOpen) return -1;
    const int vol = MixerVolume(volume);
    if (loop && !(m.music && Mix_PlayingMusic())) {
        m.StopMusic();
        m.music = Mix_LoadMUS(clip.path.c_str());
        if (!m.music || Mix_PlayMusic(m.music, -1) != 0) {
            log::Error("Audio: \"" + clip.path + "\" cannot be played: " + Mix_GetError());
            m.StopMusic();
            return -1;
        }
        Mix_VolumeMusic(vol);
        m.musicVoice = m.nextVoice++;
        return m.musicVoice;
    }
    // A second loop while the stream is busy falls back to a decoded channel.
    Mix_Chunk*& chunk = m.chunks[clip.path];
    if (!chunk) {
        chunk = Mix_LoadWAV(clip.path.c_str());
        if (!chunk) {
            log::Error("Audio: \"" + clip.path + "\" cannot be played: " + Mix_GetError());
            m.chunks.erase(clip.path);
            return -1;
        }
    }
    const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(m.channelVoice.size())) return -1;
    Mix_Volume(ch, vol);
    const int voice = m.nextVoice++;
    m.channelVoice[static_cast<size_t>(ch)] = voice;
    m.voiceChannel[voice] = ch;
    return voice;
}

void SdlBackend::StopVoice(int voice) {
    Impl& m = *impl_;
    if (voice > 0 && voice == m.musicVoice) {
        m.StopMusic();
        return;
    }
    auto it = m.voiceChannel.find(voice);
    if (it == m.voiceChannel.end()) return;
    // A channel that took another sound since then is left alone.
    if (m.channelVoice[static_cast<size_t>(it->second)] == voice) Mix_HaltChannel(it->second);
    m.voiceChannel.erase(it);
}

void SdlBackend::SetVoiceVolume(int voice, float volume) {
    Impl& m = *impl_;
    if (voice > 0 && voice == m.musicVoice) {
        Mix_VolumeMusic(MixerVolume(volume));
        return;
    }
    auto it = m.voiceChannel.find(voice);
    if (it != m.voiceChannel.end() && m.channelVoice[static_cast<size_t>(it->second)] == voice)
        Mix_Volume(it->second, MixerVolume(volume));
}

bool SdlBackend::IsVoicePlaying(int voice) {
    Impl& m = *impl_;
    if (voice > 0 && voice == m.musicVoice) return Mix_PlayingMusic() != 0;
    auto it = m.voiceChannel.find(voice);
    if (it == m.voiceChannel.end()) return false;
    const bool playing = m.channelVoice[static_cast<size_t>(it->second)] == voice && Mix_Playing(it->second);
    if (!playing) m.voiceChannel.erase(it);
    return playing;
}

void SdlBackend::OpenURL(std::string_view url) {
    if (const std::string refusal = UrlRefusal(url); !refusal.empty()) {
        log::Error(refusal);
        return;
    }
    const std::string u(url);
    char program[] = "xdg-open";
    std::vector<char> arg(u.begin(), u.end());
    arg.push_back('\0');
    char* argv[] = {program, arg.data(), nullptr};
    // Twice forked, so the browser is no child of ours to wait for; no shell sees the address.
    const pid_t child = fork();
    if (child < 0) {
        log::Error("OpenURL: cannot start xdg-open");
        return;
    }
    if (child == 0) {
        if (fork() == 0) {
            execvp(program, argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

bool SdlBackend::quitRequested() const {
    return impl_->quit;
}

// The desktop has no share sheet: the text goes to the clipboard, and a code is read from it.
bool SdlBackend::ShareText(std::string_view text) {
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
        log::Error(std::string("ShareText: the clipboard cannot be written: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::optional<std::string> SdlBackend::AskText(std::string_view prompt) {
    (void)prompt;
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out(text);
    SDL_free(text);
    return out;
}

double SdlBackend::WallClockMs() {
    // Headless runs step a fixed 1/60 s: the wall clock follows the frames, so replays of wall-clock
    // effects (tweens) come out the same on every machine.
    if (impl_->surface) return static_cast<double>(impl_->frame) * 1000.0 / 60.0;
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / static_cast<double>(impl_->perfFreq);
}

void SdlBackend::RequestScreenshot(const std::string& path) {
    impl_->screenshotPaths.push_back(path);
}
bool SdlBackend::lastScreenshotWritten() const {
    return impl_->screenshotWritten;
}

void SdlBackend::WaitForNextFrame(double idleSeconds) {
    Impl& m = *impl_;
    const Uint64 now = SDL_GetPerformanceCounter();
    // A frame that presented nothing did not wait for the display either.
    if (m.window && (!m.vsync || !m.presentedThisFrame)) {
        const double frameMs = 1000.0 / m.refreshRate;
        const double spent =
            static_cast<double>(now - m.lastFrameTicks) * 1000.0 / static_cast<double>(m.perfFreq);
        const double idleMs = m.presentedThisFrame || !(idleSeconds > 0) ? 0 : idleSeconds * 1000.0;
        if (idleMs > frameMs - spent) {
            // Nothing to do before then: asleep until an event (left in the queue) or the due time.
            if (idleMs >= 1e9)
                SDL_WaitEvent(nullptr);
            else
                SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(idleMs)));
        } else if (spent < frameMs) {
            SDL_Delay(static_cast<Uint32>(frameMs - spent));
        }
    }
    m.lastFrameTicks = SDL_GetPerformanceCounter();
}

bool SdlBackend::softwareRenderer() const {
    return impl_->software;
}

std::optional<SdlBackend::WindowPlace> SdlBackend::windowPlace() const {
    SDL_Window* window = impl_->window;
    if (!window) return std::nullopt;
    WindowPlace p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.width, &p.height);
    SDL_Rect usable;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return std::nullopt;
    p.usableX = usable.x;
    p.usableY = usable.y;
    p.usableWidth = usable.w;
    p.usableHeight = usable.h;
    return p;
}

std::string SdlBackend::rendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl_->renderer, &info) != 0) return "unknown";
    return info.name;
}

SdlBackend::TextCacheStats SdlBackend::textCacheStats() const {
    const Painter::Stats p = impl_->painter->stats();
    TextCacheStats s;
    s.made = p.textsMade;
    s.reused = p.textsReused;
    s.entries = p.textEntries;
    return s;
}

SdlBackend::PresentStats SdlBackend::presentStats() const {
    return impl_->presents;
}

double SdlBackend::FullScreenCopyMs(int runs) {
    Impl& m = *impl_;
    if (runs <= 0 || m.width <= 0 || m.height <= 0) return 0;
    // The screen's own pixel format, so the copy is a plain row copy.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info;
    if (m.surface)
        format = m.surface->format->format;
    else if (SDL_GetRendererInfo(m.renderer, &info) == 0 && info.num_texture_formats > 0)
        format = info.texture_formats[0];
    SDL_Texture* tex = SDL_CreateTexture(m.renderer, format, SDL_TEXTUREACCESS_STATIC, m.width, m.height);
    if (!tex) {
        log::Error(std::string("SDL: the full-screen picture cannot be made: ") + SDL_GetError());
        return 0;
    }
    std::vector<Uint32> pixels(static_cast<size_t>(m.width) * static_cast<size_t>(m.height), 0xff808080u);
    SDL_UpdateTexture(tex, nullptr, pixels.data(), m.width * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(m.renderer, nullptr);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Uint64 t0 = SDL_GetPerformanceCounter();
        SDL_RenderCopy(m.renderer, tex, nullptr, nullptr);
        SDL_RenderFlush(m.renderer);
        const Uint64 t1 = SDL_GetPerformanceCounter();
        times.push_back(static_cast<double>(t1 - t0) * 1000.0 / static_cast<double>(m.perfFreq));
    }
    SDL_DestroyTexture(tex);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void SdlBackend::ClearTextCache() {
    impl_->painter->ClearTexts();
}

}  // namespace engine::sdl2
