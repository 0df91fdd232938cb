#include "wordblocks/ScreenUIManager.h"

#include <cctype>
#include <cwctype>

#include "BuildSettings.h"
#include "engine/Ads.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/Utf8.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "wordblocks/CategoryListItem.h"
#include "wordblocks/GameManager.h"
#include "wordblocks/LetterBoard.h"

using engine::ui::RectTransform;
using TS = Tween::TweenStyle;
using LT = Tween::LoopType;

std::string engine::FieldCodec<ScreenUIManager::Screen>::Read(const Json& j, ScreenUIManager::Screen& out,
                                                              LoadContext& ctx) {
    if (!j.is_object()) return "expected a screen object";
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string err;
        if (it.key() == "id")
            err = FieldCodec<std::string>::Read(it.value(), out.id, ctx);
        else if (it.key() == "screenRect")
            err = FieldCodec<Ref<ui::RectTransform>>::Read(it.value(), out.screenRect, ctx);
        else if (it.key() == "worldObjects")
            err = FieldCodec<std::vector<Ref<GameObject>>>::Read(it.value(), out.worldObjects, ctx);
        else
            err = "unknown key \"" + it.key() + "\" in a screen";
        if (!err.empty()) return it.key() + ": " + err;
    }
    return "";
}

void ScreenUIManager::Awake() {
    if (auto* board = letterBoard.get()) {
        auto self = refAs<ScreenUIManager>();
        board->OnSelectedWordChanged.push_back([self](const std::string& word) {
            if (auto* s = self.get()) s->OnSelectedWordChanged(word);
        });
    }
    if (auto* t = selectedWordText.get()) t->text = "";
}

void ScreenUIManager::OnDestroy() {
    if (interstitial_) interstitial_->Destroy();
}

Tween::OnTweenFinished ScreenUIManager::Callback(
    void (ScreenUIManager::*fn)(engine::GameObject*, const std::optional<Tween::BundleObjects>&)) {
    auto self = refAs<ScreenUIManager>();
    return [self, fn](engine::GameObject* go, const std::optional<Tween::BundleObjects>& b) {
        if (auto* s = self.get()) (s->*fn)(go, b);
    };
}

void ScreenUIManager::Initialize(const std::vector<CategoryInfo>& categoryInfos,
                                 bool /*startOnBoardScreen*/) {
    categoryListItems_.clear();
    titles_.clear();
    // The quiz's language choice; the word-blocks scene has no selector of its own.
    const int language = engine().settings().GetInt("numberLanguae", 0);
    // As the quiz's texts: Spanish, or Chinese for every other language. The back buttons show an arrow alone.
    engine().backend().SetTextLanguage(language == 1 ? "es" : "zh-Hant");
    for (const char* path : {"Canvas/CategoryListScreen/Header/BackButton", "Canvas/BoardScreen/TopBar/BackButton"})
        if (engine::GameObject* back = engine().Find(path))
            engine::ui::SetAccessibleLabel(*back, language == 1 ? "Volver" : "返回");
    for (const auto& info : categoryInfos) {
        if (categoryListItems_.count(info.name)) continue;
        titles_[info.name] = info.DisplayName(language);
        engine::GameObject* row = engine().Instantiate(categoryListItemTemplate);
        auto* item = row ? row->GetComponent<CategoryListItem>() : nullptr;
        if (!item) {
            engine::log::Error("[ScreenUIManager] The category row template has no CategoryListItem");
            if (row) engine().Destroy(row);
            continue;
        }
        auto self = refAs<ScreenUIManager>();
        item->Initialize(info.name, info.DisplayName(language), info.DisplayDescription(language), info.icon,
                         [self](const std::string& name, bool completed) {
                             if (auto* s = self.get()) s->OnCategoryItemClicked(name, completed);
                         });
        row->transform().SetParent(categoryListContainer ? categoryListContainer->gameObject() : nullptr,
                                   false);
        categoryListItems_[info.name] = item->refAs<CategoryListItem>();
    }
    RequestInterstitial();
}

const std::string& ScreenUIManager::Title(const std::string& category) const {
    auto it = titles_.find(category);
    return it != titles_.end() ? it->second : category;
}

void ScreenUIManager::UpdateDescriptionText(const std::string& category, int numberOfLevels,
                                            int totalCompletedLevels) {
    auto it = categoryListItems_.find(category);
    if (it != categoryListItems_.end() && it->second)
        it->second->UpdateDescriptionText(numberOfLevels, totalCompletedLevels);
}

void ScreenUIManager::OnCategoryItemClicked(const std::string& categoryName, bool completed) {
    if (completed) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->StartLevel(categoryName)) Transition(CategoryListScreenId, BoardScreenId, false);
}

void ScreenUIManager::OnGameScreenBackButtonClicked() {
    Transition(BoardScreenId, CategoryListScreenId, true);
}

const ScreenUIManager::Screen* ScreenUIManager::GetScreen(const std::string& screenId) const {
    for (const auto& s : screens)
        if (s.id == screenId) return &s;
    return nullptr;
}

bool ScreenUIManager::Transition(const std::string& fromScreenId, const std::string& toScreenId,
                                 bool fromLeft) {
    if (transitioning_) return false;
    const Screen* from = GetScreen(fromScreenId);
    const Screen* to = GetScreen(toScreenId);
    if (!from || !to || !from->screenRect || !to->screenRect) {
        engine::log::Error("One of the screen ids doesnt exist");
        return false;
    }
    transitioning_ = true;
    const float s = fromLeft ? -1.0f : 1.0f;
    const float wFrom = from->screenRect->rect().width, wTo = to->screenRect->rect().width;
    const float d = static_cast<float>(screenTransitionSpeed);
    engine::GameObject* inPanel = to->screenRect->gameObject();
    engine::GameObject* outPanel = from->screenRect->gameObject();
    if (Tween* t = Tween::PositionX(inPanel, TS::EaseOut, s * wTo, 0, d, false, LT::None))
        t->SetUseRectTransform(true);
    if (Tween* t = Tween::PositionX(outPanel, TS::EaseOut, 0, -(s * wFrom), d, false, LT::None)) {
        t->SetUseRectTransform(true);
        t->SetFinishCallback(Callback(&ScreenUIManager::OnTweenOutFinished), std::nullopt);
    }
    to->screenRect->anchoredPosition = {s * wTo, to->screenRect->anchoredPosition.y};
    inPanel->SetActive(true);
    const engine::Camera* cam = engine().mainCamera();
    const float c = cam ? 2 * cam->orthographicSize * cam->aspect() : 0;
    const float x0 = fromLeft ? -c : c;
    for (const auto& r : to->worldObjects) {
        engine::GameObject* go = r.get();
        if (!go) continue;
        Tween::PositionX(go, TS::EaseOut, x0, 0, d, false, LT::None);
        const engine::Vector3 p = go->transform().position();
        go->transform().SetPosition({x0, p.y, p.z});
        go->SetActive(true);
    }
    for (const auto& r : from->worldObjects) {
        engine::GameObject* go = r.get();
        if (!go) continue;
        if (Tween* t = Tween::PositionX(go, TS::EaseOut, 0, -x0, d, false, LT::None))
            t->SetFinishCallback(Callback(&ScreenUIManager::OnTweenOutFinished), std::nullopt);
    }
    return true;
}

void ScreenUIManager::OnTweenOutFinished(engine::GameObject* obj,
                                         const std::optional<Tween::BundleObjects>&) {
    transitioning_ = false;
    if (obj) obj->SetActive(false);
}

void ScreenUIManager::UpdateGameUI(const std::string& category, int levelNumber) {
    if (auto* t = topBarCategoryText.get()) t->text = Title(category);
    if (auto* t = topBarLevelText.get()) t->text = Title(category) + ": 第 " + std::to_string(levelNumber) + " 關";
}

void ScreenUIManager::UpdateHintText(int hints) {
    if (auto* t = hintButtonText.get()) t->text = "HINT! (" + std::to_string(hints) + ")";
}

void ScreenUIManager::OnSelectedWordChanged(const std::string& selectedWord) {
    std::u16string u = engine::utf8::ToUtf16(selectedWord);
    for (auto& ch : u) ch = static_cast<char16_t>(std::towupper(static_cast<wint_t>(ch)));
    if (auto* t = selectedWordText.get()) t->text = engine::utf8::FromUtf16(u);
}

void ScreenUIManager::BoardCompleted(const std::string& category, int levelNumber,
                                     const std::optional<engine::Sprite>& icon, int numberOfLevels,
                                     int totalCompletedLevels) {
    UpdateDescriptionText(category, numberOfLevels, totalCompletedLevels);
    if (auto* t = completedCategoryText.get()) t->text = Title(category);
    if (auto* t = completedLevelText.get()) t->text = "第 " + std::to_string(levelNumber) + " 關";
    ShowCategoryIcon(completedIconImage.get(), icon);
    if (RectTransform* overlay = transitionLevelScreen.get()) {
        const float w = overlay->rect().width;
        overlay->anchoredPosition = {w, overlay->anchoredPosition.y};
        overlay->gameObject()->SetActive(true);
        if (Tween* t = Tween::PositionX(overlay->gameObject(), TS::EaseOut, w, 0, 500, false, LT::None)) {
            t->SetUseRectTransform(true);
            auto self = refAs<ScreenUIManager>();
            t->SetFinishCallback(
                [self, category](engine::GameObject*, const std::optional<Tween::BundleObjects>&) {
                    if (auto* s = self.get()) s->CloseNextLevelScreen(category);
                },
                std::nullopt);
        }
    }
    if (!interstitial_ || !interstitial_->IsLoaded())
        RequestInterstitial();
    else if (levelNumber % 2 == 0)
        ExecuteAfterTime(1.0f);
}

void ScreenUIManager::CloseNextLevelScreen(const std::string& categoryName) {
    auto self = refAs<ScreenUIManager>();
    Invoke(1.0f, [self, categoryName]() {
        ScreenUIManager* s = self.get();
        if (!s) return;
        GameManager* gm = GameManager::Instance();
        if (!gm || !gm->StartLevel(categoryName)) s->Transition(BoardScreenId, CategoryListScreenId, true);
        if (RectTransform* overlay = s->transitionLevelScreen.get()) {
            const float w = overlay->rect().width;
            if (Tween* t = Tween::PositionX(overlay->gameObject(), TS::EaseIn, 0, w, 500, false, LT::None)) {
                t->SetUseRectTransform(true);
                // The overlay's tween is reused from the slide in: it must not start this again.
                t->SetFinishCallback(nullptr, std::nullopt);
            }
        }
    });
}

void ScreenUIManager::ExecuteAfterTime(float seconds) {
    auto self = refAs<ScreenUIManager>();
    Invoke(seconds, [self]() {
        if (auto* s = self.get(); s && s->interstitial_) s->interstitial_->Show();
    });
}

void ScreenUIManager::RequestInterstitial() {
    if (interstitial_) interstitial_->Destroy();
    interstitial_ = std::make_shared<engine::ads::InterstitialAd>(build::kInterstitialAdUnit);
    interstitial_->LoadAd(engine(), engine::ads::AdRequest{});
}
