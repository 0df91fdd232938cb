#include "tools/content_check/ContentCheck.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/Utf8.h"
#include "quiz/Game_Controller.h"

namespace content_check {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kMaxUnits = 23;
constexpr int kMaxSlashPosition = 11;
constexpr int kRowSlots = 11;
constexpr int kLanguages = 14;

bool IsPunctuation(char32_t cp) {
    if (cp < 0x80) return cp != '/' && cp != ' ' && std::ispunct(static_cast<int>(cp));
    return (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) ||
           (cp >= 0xFF01 && cp <= 0xFF0F) || (cp >= 0xFF1A && cp <= 0xFF20) ||
           (cp >= 0xFF3B && cp <= 0xFF40) || (cp >= 0xFF5B && cp <= 0xFF65) || cp == 0x00A1 || cp == 0x00AB ||
           cp == 0x00B7 || cp == 0x00BB || cp == 0x00BF;
}

std::string Quote(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return engine::utf8::CodePointName(cp);
    std::string s;
    // Re-encode for the message; the code point came out of a valid decode.
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return "\"" + s + "\"";
}

const std::set<std::string>& KnownFields() {
    static const std::set<std::string> fields = [] {
        std::set<std::string> f = {"howManyQuizSolvedNeedToUnlock",
                                   "nameOfCategory",
                                   "words_List",
                                   "image",
                                   "image_language1",
                                   "language1_otherTitle",
                                   "coinsWinedByWord",
                                   "coinsToShowOneLetter",
                                   "coinsToSolveWord",
                                   "startWithCoins",
                                   "showInfoLaterOfSolveWord",
                                   "languagesName"};
        for (int i = 1; i < kLanguages; ++i) f.insert("language" + std::to_string(i));
        for (int i = 0; i < kLanguages; ++i) f.insert("languageInfoWord" + std::to_string(i));
        return f;
    }();
    return fields;
}

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// A content path must stay inside the data folder.
bool IsSafeRelative(const std::string& p) {
    if (p.empty()) return false;
    const fs::path path(p);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

// Common Simplified forms that Traditional Chinese does not use: a slip into language 0 shows at once.
constexpr const char* kSimplifiedOnly =
    "这们来时说国会对发学经进动长问间关开见现爱东车马鸟鱼门风飞书头语话读写买卖给龙龟归边过还远达运乐"
    "热万与两个为么亲从价众优伤伟侠侣儿兴养决击刘则刚创别剧办务劳势区医华单卢卫历压县参双变听吗员响团"
    "园围图圆圣场坏块坚声处备复够夺奋奖妇妈孙宁宝实宠审宫寻导寿将层岁岛岭币师帐带帮庆库应废张弯弹强当"
    "录忆忧怀态总恋恶惊惯愿戏战扑扩扫扬扰护报担拥择挂挤挥损换据摄摆摇敌数断无旧显晓暂机杀杂权条杨极构"
    "枪柜标栏树样桥档梦检楼欢欧残毕气汇汉汤沟没泪泽洁浅测济浓涛润涨渐湾湿满灭灯灵灾炉点炼烂烛烟爷牵犹"
    "独狭狮猎献环玛电画畅疗监盖盘矿码础确碍礼祸离积称稳穷竞笔笼筑签简粮紧红纪约级纯纸线练组细织终绍结"
    "绕绘络绝统继续维绿缘网罗罚职联聪肃脑脚脸艺节苏药获营萝蓝虑虚虫虽补装观规视觉计认让训议记讲许论设"
    "访证评识诉词译试诗诚询该详误请课谁调谈谢谱贝负财责贤败货质贪贫购贵费资赏赖赛赞赢赵赶转轮软轻载较"
    "辆辈输迁迈违连迟适选遗邻郑针钟钢钱铁银链锁错镇闪闭闯闲闷闹闻阅队阳阴阵阶际陆陈险随隐难雾页顶项顺"
    "须顾预领频题颜额饭饮馆驾验骑骗鲁鲜鸡鸣鸭鹅麦黄齐韩";

const std::set<char32_t>& SimplifiedOnly() {
    static const std::set<char32_t> set = [] {
        std::vector<char32_t> cps;
        engine::utf8::Decode(kSimplifiedOnly, cps);
        return std::set<char32_t>(cps.begin(), cps.end());
    }();
    return set;
}

// The Simplified-only characters of a text, quoted, or "" when there are none.
std::string SimplifiedIn(std::string_view text) {
    std::vector<char32_t> cps;
    if (!engine::utf8::Decode(text, cps)) return "";
    std::string found;
    for (char32_t cp : cps)
        if (SimplifiedOnly().contains(cp)) found += (found.empty() ? "" : ", ") + Quote(cp);
    return found;
}

// What of a Spanish answer the Latin letter pool cannot hold, quoted, or "" when it can hold it all.
std::string OutsideLatinPool(std::string_view answer) {
    static const std::set<std::string> pool(Game_Controller::kLatinFillLetters.begin(),
                                            Game_Controller::kLatinFillLetters.end());
    std::vector<char32_t> cps;
    if (!engine::utf8::Decode(answer, cps)) return "";
    std::string found;
    for (char32_t cp : cps) {
        if (cp == ' ' || cp == '/') continue;
        const std::string q = Quote(cp);
        if (!pool.contains(q.substr(1, q.size() - 2)) && found.find(q) == std::string::npos)
            found += (found.empty() ? "" : ", ") + q;
    }
    return found;
}

// A year of a television drama: four digits from 1900 to 2099 that stand apart from other digits.
bool NamesAYear(std::string_view text) {
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
        const auto digit = [&](size_t at) {
            return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
        };
        if ((i > 0 && digit(i - 1)) || digit(i + 4)) continue;
        if (!digit(i) || !digit(i + 1) || !digit(i + 2) || !digit(i + 3)) continue;
        const std::string_view century = text.substr(i, 2);
        if (century == "19" || century == "20") return true;
    }
    return false;
}

// Two answers are the same title when they differ only in where rows break or words part.
std::string SameTitleKey(std::string_view answer) {
    std::string key;
    for (char c : answer)
        if (c != ' ' && c != '/') key += c;
    return key;
}

// Two pictures read alike when they differ only in emoji presentation selectors and spacing.
std::string SamePictureKey(std::string_view emoji) {
    std::vector<char32_t> cps;
    if (!engine::utf8::Decode(emoji, cps)) return std::string(emoji);
    std::string key;
    for (char32_t cp : cps)
        if (cp != 0xFE0F && cp != ' ' && cp != '\t') key += Quote(cp);
    return key;
}

struct Place {
    Place() = default;
    Place(std::string inCategory, int inLevel, std::string inPicture = {})
        : category(std::move(inCategory)), level(inLevel), picture(std::move(inPicture)) {}
    std::string category;
    int level = -1;
    std::string picture;  // a picture that belongs to no level (a category's), "" for a level's
    std::string Describe() const {
        if (!picture.empty()) return category + " picture \"" + picture + "\"";
        return "category " + category + ", level " + std::to_string(level);
    }
};

struct Atlas {
    bool loaded = false;
    std::string error;  // why the atlas cannot be used, "" when it can
    int width = 0, height = 0;
    json pictures;
};

class Checker {
  public:
    Checker(fs::path dataDir, fs::path lastRelease)
        : dataDir_(std::move(dataDir)), lastRelease_(std::move(lastRelease)) {}

    Report Run() {
        const fs::path dir = dataDir_ / "quiz" / "categories";
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            if (e.path().extension() == ".json") files.push_back(e.path());
        }
        if (ec) {
            Add({"quiz/categories", "", -1, "", "cannot list the folder: " + ec.message()});
            return std::move(report_);
        }
        std::sort(files.begin(), files.end());

        std::map<std::string, json> records;
        for (const auto& f : files) {
            const std::string rel = "quiz/categories/" + f.filename().string();
            const std::string name = f.stem().string();
            std::string text;
            if (!ReadFile(f, text)) {
                Add({rel, name, -1, "", "cannot be read"});
                continue;
            }
            json doc = json::parse(text, nullptr, false);
            if (doc.is_discarded()) {
                Add({rel, name, -1, "", "is not valid JSON"});
                continue;
            }
            if (!doc.is_object()) {
                Add({rel, name, -1, "", "is not a JSON object of record fields"});
                continue;
            }
            records[name] = std::move(doc);
        }

        languageNames_ = {""};
        auto main = records.find("Words_Database");
        if (main == records.end()) {
            Add({"quiz/categories/Words_Database.json", "Words_Database", -1, "",
                 "the record \"Words_Database\" is missing (it holds the language names)"});
        } else if (main->second.contains("languagesName")) {
            const json& names = main->second["languagesName"];
            if (names.is_array() && !names.empty() && names.size() <= kLanguages) {
                languageNames_.clear();
                for (const auto& n : names)
                    languageNames_.push_back(n.is_string() ? n.get<std::string>() : "");
            } else {
                Add({"quiz/categories/Words_Database.json", "Words_Database", -1, "",
                     "languagesName must be an array of 1 to 14 texts"});
            }
        }

        for (const auto& [name, doc] : records) CheckRecord(name, doc);
        report_.categories = static_cast<int>(records.size());
        CheckUnlocks();
        CheckPictureSources();
        CheckWordBlocks();
        if (!lastRelease_.empty()) CheckLastRelease(records);
        return std::move(report_);
    }

  private:
    void Add(Fault f) { report_.faults.push_back(std::move(f)); }

    std::string LanguageLabel(size_t l) const {
        std::string s = "language " + std::to_string(l);
        if (l < languageNames_.size() && !languageNames_[l].empty()) s += " (" + languageNames_[l] + ")";
        return s;
    }

    void CheckRecord(const std::string& name, const json& doc) {
        const std::string file = "quiz/categories/" + name + ".json";
        auto fault = [&](int level, const std::string& language, const std::string& what) {
            Add({file, name, level, language, what});
        };

        for (const auto& [key, value] : doc.items()) {
            if (!KnownFields().contains(key)) fault(-1, "", "unknown field \"" + key + "\"");
        }
        for (const char* key : {"howManyQuizSolvedNeedToUnlock", "coinsWinedByWord", "coinsToShowOneLetter",
                                "coinsToSolveWord", "startWithCoins"}) {
            if (!doc.contains(key)) continue;
            const json& v = doc[key];
            const bool fits = v.is_number_integer() && v.get<int64_t>() >= 0 &&
                              v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
            if (!fits) fault(-1, "", std::string(key) + " must be a whole number from 0 to 2147483647");
        }
        if (doc.contains("showInfoLaterOfSolveWord") && !doc["showInfoLaterOfSolveWord"].is_boolean()) {
            fault(-1, "", "showInfoLaterOfSolveWord must be true or false");
        }

        // Arrays of texts; entries that are not texts are reported once here and skipped below.
        auto texts = [&](const std::string& key, std::vector<std::string>& out) {
            out.clear();
            const json& v = doc[key];
            if (!v.is_array()) {
                fault(-1, "", key + " must be an array of texts");
                return false;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string()) fault(static_cast<int>(i), "", key + " entry is not a text");
                out.push_back(v[i].is_string() ? v[i].get<std::string>() : std::string());
            }
            return true;
        };

        std::vector<std::string> names;
        if (!doc.contains("nameOfCategory")) {
            fault(-1, "", "nameOfCategory is missing");
        } else if (texts("nameOfCategory", names)) {
            if (names.size() > kLanguages) fault(-1, "", "nameOfCategory has more than 14 entries");
            for (size_t l = 0; l < languageNames_.size(); ++l) {
                if (l >= names.size() || names[l].empty()) fault(-1, LanguageLabel(l), "no category name");
            }
            if (!names.empty()) {
                if (const std::string simplified = SimplifiedIn(names[0]); !simplified.empty())
                    fault(-1, LanguageLabel(0),
                          "category name \"" + names[0] + "\" holds Simplified " + simplified);
            }
        }

        std::vector<std::string> answers;
        if (!doc.contains("words_List")) {
            fault(-1, "", "words_List is missing");
            return;
        }
        if (!texts("words_List", answers)) return;
        const size_t levels = answers.size();
        if (levels == 0) {
            fault(-1, "", "words_List is empty: the category has no levels");
            return;
        }
        report_.levels += static_cast<int>(levels);
        if (doc.contains("howManyQuizSolvedNeedToUnlock") &&
            doc["howManyQuizSolvedNeedToUnlock"].is_number_integer()) {
            unlocks_.push_back({name, doc["howManyQuizSolvedNeedToUnlock"].get<int64_t>(), levels});
        } else {
            unlocks_.push_back({name, 0, levels});
        }

        for (size_t l = 0; l < languageNames_.size(); ++l) {
            const std::string key = l == 0 ? "words_List" : "language" + std::to_string(l);
            if (l > 0) {
                if (!doc.contains(key)) {
                    fault(-1, LanguageLabel(l), key + " is missing");
                    continue;
                }
                if (!texts(key, answers)) continue;
            }
            if (answers.size() != levels) {
                fault(-1, LanguageLabel(l),
                      key + " has " + std::to_string(answers.size()) + " answers, words_List has " +
                          std::to_string(levels));
            }
            for (size_t i = 0; i < answers.size(); ++i) {
                const int level = static_cast<int>(i);
                for (const auto& what : AnswerFaults(answers[i])) {
                    fault(level, LanguageLabel(l), "answer \"" + answers[i] + "\" " + what);
                }
                if (answers[i].empty()) continue;
                const std::string simplified = l == 0 ? SimplifiedIn(answers[i]) : "";
                if (!simplified.empty())
                    fault(level, LanguageLabel(l),
                          "answer \"" + answers[i] + "\" holds Simplified " + simplified);
                const std::string latin = l == 1 ? OutsideLatinPool(answers[i]) : "";
                if (!latin.empty())
                    fault(level, LanguageLabel(l),
                          "answer \"" + answers[i] + "\" holds " + latin +
                              ", which the Spanish letter pool cannot hold");
                auto [it, fresh] = answers_[l].emplace(SameTitleKey(answers[i]), Place{name, level});
                if (!fresh)
                    fault(level, LanguageLabel(l),
                          "answer \"" + answers[i] + "\" is also the answer of " + it->second.Describe());
            }
        }

        for (int l = 0; l < kLanguages; ++l) {
            const std::string key = "languageInfoWord" + std::to_string(l);
            std::vector<std::string> infos;
            if (!doc.contains(key) || !texts(key, infos)) continue;
            if (infos.size() != levels) {
                fault(-1, LanguageLabel(static_cast<size_t>(l)),
                      key + " has " + std::to_string(infos.size()) + " info texts, words_List has " +
                          std::to_string(levels));
            }
            for (size_t i = 0; l == 0 && i < infos.size(); ++i) {
                if (const std::string simplified = SimplifiedIn(infos[i]); !simplified.empty())
                    fault(static_cast<int>(i), LanguageLabel(0), "info text holds Simplified " + simplified);
            }
            // The year tells the player which of a title's versions is meant.
            for (size_t i = 0; l < 2 && static_cast<size_t>(l) < languageNames_.size() && i < infos.size();
                 ++i) {
                if (!NamesAYear(infos[i]))
                    fault(static_cast<int>(i), LanguageLabel(static_cast<size_t>(l)),
                          "info text names no year (four digits from 1900 to 2099)");
            }
        }

        if (!doc.contains("image")) {
            fault(-1, "", "image is missing: no level has a picture");
            return;
        }
        std::vector<std::string> images;
        if (!texts("image", images)) return;
        if (images.size() != levels) {
            fault(-1, "",
                  "image has " + std::to_string(images.size()) + " pictures, words_List has " +
                      std::to_string(levels));
        }
        for (size_t i = 0; i < images.size(); ++i) {
            const int level = static_cast<int>(i);
            const std::string what = PictureFault(images[i]);
            if (!what.empty()) fault(level, "", what);
            if (images[i].empty()) continue;
            auto [it, fresh] = images_.emplace(images[i], Place{name, level});
            if (!fresh)
                fault(level, "",
                      "picture \"" + images[i] + "\" is also the picture of " + it->second.Describe());
        }
        CheckSpanishPictures(name, doc, levels, fault);
    }

    // The second picture of language 1, and the flags that say which levels need one.
    template <class Fault>
    void CheckSpanishPictures(const std::string& name, const json& doc, size_t levels, const Fault& fault) {
        std::vector<std::string> pictures;
        if (doc.contains("image_language1")) {
            const json& v = doc["image_language1"];
            if (!v.is_array()) {
                fault(-1, LanguageLabel(1), "image_language1 must be an array of picture references");
            } else {
                for (size_t i = 0; i < v.size(); ++i) {
                    if (!v[i].is_string())
                        fault(static_cast<int>(i), LanguageLabel(1), "image_language1 entry is not a text");
                    pictures.push_back(v[i].is_string() ? v[i].get<std::string>() : std::string());
                }
                if (pictures.size() != levels)
                    fault(-1, LanguageLabel(1),
                          "image_language1 has " + std::to_string(pictures.size()) +
                              " entries, words_List has " + std::to_string(levels));
            }
        }
        for (size_t i = 0; i < pictures.size(); ++i) {
            if (pictures[i].empty()) continue;  // "" keeps the one picture
            const int level = static_cast<int>(i);
            if (const std::string what = PictureFault(pictures[i]); !what.empty())
                fault(level, LanguageLabel(1), what);
            auto [it, fresh] = images_.emplace(pictures[i], Place{name, level});
            if (!fresh)
                fault(level, LanguageLabel(1),
                      "picture \"" + pictures[i] + "\" is also the picture of " + it->second.Describe());
        }
        if (!doc.contains("language1_otherTitle")) return;
        const json& flags = doc["language1_otherTitle"];
        if (!flags.is_array() ||
            !std::all_of(flags.begin(), flags.end(), [](const json& f) { return f.is_boolean(); })) {
            fault(-1, LanguageLabel(1), "language1_otherTitle must be an array of true and false");
            return;
        }
        if (flags.size() != levels)
            fault(-1, LanguageLabel(1),
                  "language1_otherTitle has " + std::to_string(flags.size()) + " flags, words_List has " +
                      std::to_string(levels));
        for (size_t i = 0; i < flags.size(); ++i) {
            if (flags[i].get<bool>() && (i >= pictures.size() || pictures[i].empty()))
                fault(static_cast<int>(i), LanguageLabel(1),
                      "the Spanish title is another title (language1_otherTitle) but image_language1 has no "
                      "picture for it");
        }
    }

    // Every emoji source of the game (levels, Spanish pictures, category pictures): no two pictures may
    // read alike, or a player could not tell their titles apart.
    void CheckPictureSources() {
        const fs::path dir = dataDir_ / "quiz" / "pictures" / "src";
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".txt") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files) CheckPictureSource(f.stem().string());
    }

    void CheckPictureSource(const std::string& name) {
        const std::string rel = "quiz/pictures/src/" + name + ".txt";
        std::string text;
        if (!ReadFile(dataDir_ / rel, text)) return;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t tab = line.find('\t');
            if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
            const std::string picture = line.substr(0, tab);
            // "<level>" and "es<level>" name a level; other names (category pictures) name none.
            const std::string index = picture.starts_with("es") ? picture.substr(2) : picture;
            int level = -1;
            if (!index.empty() && index.size() < 6 && std::all_of(index.begin(), index.end(), ::isdigit))
                level = std::stoi(index);
            const std::string emoji = line.substr(tab + 1);
            Place here{name, level};
            if (level < 0) here.picture = picture;
            auto [it, fresh] = pictures_.emplace(SamePictureKey(emoji), here);
            if (!fresh)
                Add({rel, name, level, picture.starts_with("es") ? LanguageLabel(1) : "",
                     "picture " + emoji + " reads like " + it->second.Describe()});
        }
    }

    // Word blocks: unique category names and words, and a picture for every category.
    void CheckWordBlocks() {
        const std::string rel = "wordblocks/wordblocks.json";
        std::string text;
        if (!ReadFile(dataDir_ / rel, text)) return;
        const json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("categories") ||
            !doc["categories"].is_array()) {
            Add({rel, "", -1, "", "is not a JSON object with a \"categories\" array"});
            return;
        }
        std::set<std::string> names;
        std::map<std::string, Place> words;
        for (const auto& c : doc["categories"]) {
            const std::string name = c.is_object() && c.contains("name") && c["name"].is_string()
                                         ? c["name"].get<std::string>()
                                         : std::string();
            if (name.empty()) {
                Add({rel, "", -1, "", "a category has no name"});
                continue;
            }
            if (!names.insert(name).second) Add({rel, name, -1, "", "another category has the same name"});
            const std::string icon =
                c.contains("icon") && c["icon"].is_string() ? c["icon"].get<std::string>() : "";
            if (icon.find('#') == std::string::npos) {
                Add({rel, name, -1, "", "icon \"" + icon + "\" is no picture (<atlas json>#<picture name>)"});
            } else if (const std::string what = PictureFault(icon); !what.empty()) {
                Add({rel, name, -1, "", "icon: " + what});
            }
            if (!c.contains("levels") || !c["levels"].is_array()) continue;
            size_t lettersBefore = 0;
            for (size_t i = 0; i < c["levels"].size(); ++i) {
                const json& level = c["levels"][i];
                if (!level.is_object() || !level.contains("words") || !level["words"].is_array()) continue;
                // A category grows harder level by level: a smaller board after a larger one reads as a step
                // back.
                size_t letters = 0;
                for (const auto& w : level["words"])
                    if (w.is_string())
                        letters += static_cast<size_t>(engine::utf8::Utf16Length(w.get<std::string>()));
                if (i > 0 && letters < lettersBefore)
                    Add({rel, name, static_cast<int>(i), "",
                         "has " + std::to_string(letters) + " letters, fewer than the " +
                             std::to_string(lettersBefore) + " of level " + std::to_string(i - 1)});
                lettersBefore = letters;
                for (const auto& w : level["words"]) {
                    if (!w.is_string()) continue;
                    auto [it, fresh] = words.emplace(w.get<std::string>(), Place{name, static_cast<int>(i)});
                    if (!fresh)
                        Add({rel, name, static_cast<int>(i), "",
                             "word \"" + w.get<std::string>() + "\" is also a word of " +
                                 it->second.Describe()});
                }
            }
        }
    }

    // "" when the reference names a picture lying inside its atlas texture.
    std::string PictureFault(const std::string& ref) {
        if (ref.empty()) return "has no picture";
        const size_t hash = ref.rfind('#');
        if (hash == std::string::npos || hash == 0 || hash + 1 == ref.size()) {
            return "picture \"" + ref + "\" is not of the form <atlas json>#<picture name>";
        }
        const std::string atlasPath = ref.substr(0, hash), pictureName = ref.substr(hash + 1);
        if (!IsSafeRelative(atlasPath)) return "picture \"" + ref + "\" points outside the data folder";
        Atlas& atlas = LoadAtlas(atlasPath);
        if (!atlas.error.empty()) {
            // Said in full once; the other levels of the same atlas only point at it.
            if (reported_.insert(atlasPath).second) return "atlas " + atlasPath + " " + atlas.error;
            return "atlas " + atlasPath + " is unusable (see above)";
        }
        if (!atlas.pictures.contains(pictureName))
            return "atlas " + atlasPath + " has no picture \"" + pictureName + "\"";
        const json& r = atlas.pictures[pictureName];
        if (!r.is_array() || r.size() != 4 ||
            !std::all_of(r.begin(), r.end(), [](const json& v) { return v.is_number(); })) {
            return "atlas " + atlasPath + " picture \"" + pictureName + "\" is not [x, y, width, height]";
        }
        const double x = r[0].get<double>(), y = r[1].get<double>(), w = r[2].get<double>(),
                     h = r[3].get<double>();
        if (w <= 0 || h <= 0) return "atlas " + atlasPath + " picture \"" + pictureName + "\" is empty";
        if (x < 0 || y < 0 || x + w > atlas.width || y + h > atlas.height) {
            std::ostringstream s;
            s << "atlas " << atlasPath << " picture \"" << pictureName << "\" [" << x << ", " << y << ", "
              << w << ", " << h << "] lies outside the " << atlas.width << "x" << atlas.height << " texture";
            return s.str();
        }
        return "";
    }

    Atlas& LoadAtlas(const std::string& path) {
        Atlas& a = atlases_[path];
        if (a.loaded) return a;
        a.loaded = true;
        std::string text;
        if (!ReadFile(dataDir_ / path, text)) {
            a.error = "cannot be read";
            return a;
        }
        json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            a.error = "is not a valid JSON object";
            return a;
        }
        if (!doc.contains("texture") || !doc["texture"].is_string() || !doc.contains("pictures") ||
            !doc["pictures"].is_object()) {
            a.error = "needs a \"texture\" text and a \"pictures\" object";
            return a;
        }
        const std::string texture = doc["texture"].get<std::string>();
        if (!IsSafeRelative(texture)) {
            a.error = "texture \"" + texture + "\" points outside the data folder";
            return a;
        }
        int comp = 0;
        const std::string png = (dataDir_ / texture).string();
        if (!stbi_info(png.c_str(), &a.width, &a.height, &comp)) {
            a.error = "texture " + texture + " is not a readable image";
            return a;
        }
        a.pictures = doc["pictures"];
        return a;
    }

    // Players' solved flags are stored by level number: a level keeps its number, levels are only
    // appended, and a category that a player has open stays open.
    void CheckLastRelease(const std::map<std::string, json>& records) {
        const std::string from = lastRelease_.string();
        std::string text;
        if (!ReadFile(lastRelease_, text)) {
            Add({from, "", -1, "", "the last release's level list cannot be read"});
            return;
        }
        const json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("categories") ||
            !doc["categories"].is_object()) {
            Add({from, "", -1, "",
                 "the last release's level list is not a JSON object with a \"categories\" object"});
            return;
        }
        for (const auto& [name, old] : doc["categories"].items()) {
            const std::string file = "quiz/categories/" + name + ".json";
            const auto now = records.find(name);
            if (now == records.end()) {
                Add({file, name, -1, "",
                     "the category of the last release is gone: removed or renamed, it loses its players' "
                     "progress"});
                continue;
            }
            const auto words = [](const json& record) {
                std::vector<std::string> out;
                if (record.is_object() && record.contains("words_List") && record["words_List"].is_array())
                    for (const auto& w : record["words_List"])
                        out.push_back(w.is_string() ? w.get<std::string>() : "");
                return out;
            };
            const std::vector<std::string> before = words(old), after = words(now->second);
            if (after.size() < before.size())
                Add({file, name, -1, "",
                     "has " + std::to_string(after.size()) + " levels, the last release had " +
                         std::to_string(before.size()) + ": levels are only appended, never removed"});
            std::map<std::string, int> at;
            for (size_t i = 0; i < after.size(); ++i) at.emplace(SameTitleKey(after[i]), static_cast<int>(i));
            for (size_t j = 0; j < before.size(); ++j) {
                const auto it = at.find(SameTitleKey(before[j]));
                if (before[j].empty() || it == at.end() || it->second == static_cast<int>(j)) continue;
                Add({file, name, it->second, LanguageLabel(0),
                     "answer \"" + before[j] + "\" was level " + std::to_string(j) +
                         " in the last release: levels keep their numbers"});
            }
            const auto threshold = [](const json& record) -> int64_t {
                const char* key = "howManyQuizSolvedNeedToUnlock";
                return record.is_object() && record.contains(key) && record[key].is_number_integer()
                           ? record[key].get<int64_t>()
                           : 0;
            };
            if (threshold(now->second) > threshold(old))
                Add({file, name, -1, "",
                     "howManyQuizSolvedNeedToUnlock is " + std::to_string(threshold(now->second)) +
                         ", the last release had " + std::to_string(threshold(old)) +
                         ": a raised threshold locks a category a player has open"});
        }
    }

    fs::path dataDir_;
    fs::path lastRelease_;
    Report report_;
    std::vector<std::string> languageNames_;
    std::map<std::string, Atlas> atlases_;
    std::set<std::string> reported_;
    // Where each answer (per language), picture reference and picture source was first seen.
    std::map<std::string, Place> answers_[kLanguages];
    std::map<std::string, Place> images_;
    std::map<std::string, Place> pictures_;
    struct Unlock {
        std::string name;
        int64_t threshold;
        size_t levels;
    };
    std::vector<Unlock> unlocks_;

    // Opens categories as the player could: a locked one opens once the open ones hold enough levels.
    void CheckUnlocks() {
        std::vector<bool> open(unlocks_.size(), false);
        int64_t solvable = 0;
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < unlocks_.size(); ++i) {
                if (!open[i] && unlocks_[i].threshold <= solvable) {
                    open[i] = true;
                    solvable += static_cast<int64_t>(unlocks_[i].levels);
                    grew = true;
                }
            }
        }
        for (size_t i = 0; i < unlocks_.size(); ++i) {
            if (open[i]) continue;
            Add({"quiz/categories/" + unlocks_[i].name + ".json", unlocks_[i].name, -1, "",
                 "can never be unlocked: howManyQuizSolvedNeedToUnlock is " +
                     std::to_string(unlocks_[i].threshold) + " but only " + std::to_string(solvable) +
                     " levels can be solved before it"});
        }
    }
};

}  // namespace

std::string Describe(const Fault& f) {
    std::string s = f.file;
    if (!f.category.empty()) s += ": category " + f.category;
    if (f.level >= 0) s += ", level " + std::to_string(f.level);
    if (!f.language.empty()) s += ", " + f.language;
    return s + ": " + f.what;
}

std::vector<std::string> AnswerFaults(std::string_view answer) {
    std::vector<std::string> out;
    std::vector<char32_t> cps;
    if (!engine::utf8::Decode(answer, cps)) return {"is not valid UTF-8"};
    if (cps.empty()) return {"is empty"};
    int units = 0, slashes = 0, slashAt = -1;
    for (char32_t cp : cps) {
        if (cp > 0xFFFF) out.push_back("holds " + engine::utf8::CodePointName(cp) + ", outside the BMP");
        if (cp == '/') {
            if (slashes++ == 0) slashAt = units;
        } else if (cp != ' ' &&
                   (cp < 0x20 || cp == 0x7F || IsPunctuation(cp) || cp == 0x3000 || cp == 0xA0)) {
            out.push_back("holds " + Quote(cp) + " at position " + std::to_string(units) +
                          ", which a player cannot guess");
        }
        units += cp > 0xFFFF ? 2 : 1;
    }
    if (units > kMaxUnits) {
        out.push_back("has " + std::to_string(units) + " UTF-16 units, more than " +
                      std::to_string(kMaxUnits));
    }
    if (slashes > 1) out.push_back("has " + std::to_string(slashes) + " slashes, at most 1 is allowed");
    if (slashAt > kMaxSlashPosition) {
        out.push_back("has its slash at position " + std::to_string(slashAt) + ", after position " +
                      std::to_string(kMaxSlashPosition));
    }
    if (cps.back() == ' ' || cps.back() == '/') {
        out.push_back(std::string("ends with ") + (cps.back() == ' ' ? "a space" : "a slash") +
                      " instead of a letter");
    }
    // The second row starts after the slash, or after unit 11 when there is none.
    const int second = slashAt >= 0 ? units - slashAt - 1 : units - kRowSlots;
    if (slashes <= 1 && slashAt <= kMaxSlashPosition && second > kRowSlots) {
        out.push_back("has " + std::to_string(second) + " units on its second row, more than the " +
                      std::to_string(kRowSlots) + " that fit");
    }
    return out;
}

Report CheckContent(const std::filesystem::path& dataDir, const std::filesystem::path& lastRelease) {
    return Checker(dataDir, lastRelease).Run();
}

std::string ReleaseList(const std::filesystem::path& dataDir) {
    json out = {{"categories", json::object()}};
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dataDir / "quiz" / "categories", ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string text;
        if (!ReadFile(f, text)) continue;
        const json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) continue;
        json entry = json::object();
        for (const char* key : {"howManyQuizSolvedNeedToUnlock", "words_List"})
            if (doc.contains(key)) entry[key] = doc[key];
        out["categories"][f.stem().string()] = entry;
    }
    return out.dump(1, ' ', false) + "\n";
}

}  // namespace content_check
