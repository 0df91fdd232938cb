#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/Rendering.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

struct BrokenCase {
    const char* what;
    const char* json;
    const char* expected;  // part of the error line
};

const BrokenCase kBroken[] = {
    {"syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", ":2:"},
    {"unknown type", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
     "object \"A/B\", component \"Nope\": unknown component type"},
    {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tga": "x"}]}]})",
     "object \"A\", component \"Recorder\", field \"tga\": unknown field"},
    {"wrong kind", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": 5}]}]})",
     "field \"tag\": expected a text"},
    {"bad vector", R"({"objects": [{"name": "A", "position": [1, "x"]}]})", "object \"A\", field \"position\""},
    {"missing name", R"({"objects": [{"components": []}]})", "field \"name\""},
    {"dangling reference",
     R"({"objects": [{"name": "A", "components": [{"type": "Counter", "target": {"$object": "B/C"}}]}]})",
     "object \"A\", component \"Counter\", field \"target\": no object \"B/C\""},
    {"missing template", R"({"objects": [{"name": "A", "components": [{"type": "Counter", "prefab": {"$template": "X"}}]}]})",
     "field \"prefab\": no template \"X\""},
    {"broken template", R"({"objects": [], "templates": {"T": {"components": [{"type": "Recorder", "tag": []}]}}})",
     "template \"T\""},
    {"missing picture", R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "no/such.png"}]}]})",
     "field \"sprite\": cannot load picture"},
};

TEST(SceneFile, BrokenFilesAreRefusedWithFileObjectAndFieldAndNothingStarts) {
    for (const auto& c : kBroken) {
        SCOPED_TRACE(c.what);
        enginetest::Journal().clear();
        engine::testing::Harness h;
        enginetest::RegisterTestTypes(h.registry());
        ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Old"}]})"));
        EXPECT_FALSE(h.LoadSceneText(c.json));
        const auto lines = h.Log();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().level, LogLevel::Error);
        EXPECT_NE(lines.back().text.find(c.expected), std::string::npos) << lines.back().text;
        EXPECT_NE(lines.back().text.find("wp-scene-"), std::string::npos) << "names the file: " << lines.back().text;
        EXPECT_NE(h.engine().Find("Old"), nullptr) << "the loaded scene stays";
        h.Step();
        EXPECT_TRUE(enginetest::Journal().empty()) << "no component of a refused file ever wakes";
    }
}

// Objects nested one inside the other `levels` deep, the innermost named "Deep".
std::string NestedObjects(int levels) {
    std::string text = R"({"objects": [)";
    for (int i = 1; i < levels; ++i) text += R"({"name": "N", "children": [)";
    text += R"({"name": "Deep"})";
    for (int i = 1; i < levels; ++i) text += "]}";
    return text + "]}";
}

// Copying and building recurse once a level, so a file nesting deeper than the limit is refused
// before either runs; a deep but reasonable scene loads.
TEST(SceneFile, NestingDeeperThanTheLimitIsRefusedNamingTheFile) {
    engine::testing::Harness h;
    enginetest::RegisterTestTypes(h.registry());
    ASSERT_TRUE(h.LoadSceneText(NestedObjects(90)));
    std::string path;
    for (int i = 1; i < 90; ++i) path += "N/";
    EXPECT_NE(h.engine().Find(path + "Deep"), nullptr);

    const std::string deepField = R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": )" +
                                  std::string(20000, '[') + std::string(20000, ']') + "}]}]}";
    for (const std::string& text : {NestedObjects(20000), deepField}) {
        engine::log::Clear();
        EXPECT_FALSE(h.LoadSceneText(text));
        ASSERT_EQ(engine::log::Count(LogLevel::Error), 1);
        EXPECT_TRUE(engine::log::Contains(h.lastScenePath() + ": objects and arrays nest deeper than 200 levels"))
            << h.Log().back().text;
        EXPECT_NE(h.engine().Find(path + "Deep"), nullptr) << "the loaded scene stays";
    }
}

// The same rule as every path into the data folder: a ".." part, an absolute path, "\\" or ":" is
// refused; two dots inside a name are not a way out.
TEST(SceneFile, IncludePathsStayInsideTheDataFolder) {
    engine::testing::Harness::Options o;
    o.dataDir = ENGINE_FIXTURES;
    engine::testing::Harness h(std::move(o));
    enginetest::RegisterTestTypes(h.registry());
    struct Case {
        const char* path;
        bool loads;
    };
    const Case cases[] = {
        {"two..dots.json", true},  // refused before
        {"../escape.json", false},
        {"sub/../../escape.json", false},
        {"/etc/hosts", false},
        {"sub\\\\text.json", false},  // read as a file name before
        {"c:text.json", false},       // read as a file name before
        {"", false},                  // read the data folder itself before
    };
    for (const Case& c : cases) {
        log::Clear();
        const std::string scene =
            std::string(R"({"objects": [{"name": "A", "components": [{"type": "TextMesh", "$include": ")") +
            c.path + R"("}]}]})";
        EXPECT_EQ(h.LoadSceneText(scene), c.loads) << c.path;
        EXPECT_EQ(log::Contains("must stay inside the data folder"), !c.loads) << c.path;
    }
}

TEST(SceneFile, IncludesFieldsFromAContentFileAndInlineFieldsWin) {
    engine::testing::Harness::Options o;
    o.dataDir = ENGINE_FIXTURES;
    engine::testing::Harness h(std::move(o));
    enginetest::RegisterTestTypes(h.registry());
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "A", "components": [{"type": "TextMesh", "$include": "text.json"}]},
      {"name": "B", "components": [{"type": "TextMesh", "$include": "text.json", "text": "inline"}]},
      {"name": "C", "components": [{"type": "TextMesh", "$include": "../escape.json"}]}
    ]})") == false);
    EXPECT_TRUE(log::Contains("must stay inside the data folder"));
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "A", "components": [{"type": "TextMesh", "$include": "text.json"}]},
      {"name": "B", "components": [{"type": "TextMesh", "$include": "text.json", "text": "inline"}]}
    ]})"));
    EXPECT_EQ(h.engine().Find("A")->GetComponent<TextMesh>()->text, "天地");
    EXPECT_EQ(h.engine().Find("A")->GetComponent<TextMesh>()->fontSize, 42);
    EXPECT_EQ(h.engine().Find("B")->GetComponent<TextMesh>()->text, "inline");
}

// A fault in an included value is fixed in the include, so the error line names that file; an inline
// value over it names only the scene file.
TEST(SceneFile, AFaultInAnIncludedValueNamesTheInclude) {
    engine::testing::Harness::Options o;
    o.dataDir = ENGINE_FIXTURES;
    engine::testing::Harness h(std::move(o));
    enginetest::RegisterTestTypes(h.registry());
    struct Case {
        const char* component;
        const char* expected;  // part of the error line
        bool namesInclude;
    };
    const Case cases[] = {
        {R"({"type": "TextMesh", "$include": "text_bad_size.json"})",
         R"(field "fontSize" in ")" ENGINE_FIXTURES R"(/text_bad_size.json": expected an integer)", true},
        {R"({"type": "TextMesh", "$include": "text_bad_size.json", "fontSize": "x"})",
         R"(component "TextMesh", field "fontSize": expected an integer)", false},
        {R"({"type": "TextMesh", "$include": "counter_dangling.json"})",
         R"(field "target" in ")" ENGINE_FIXTURES R"(/counter_dangling.json": unknown field)", true},
        {R"({"type": "Counter", "$include": "counter_dangling.json"})",
         R"(field "target" in ")" ENGINE_FIXTURES R"(/counter_dangling.json": no object "Nowhere")", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        log::Clear();
        EXPECT_FALSE(h.LoadSceneText(std::string(R"({"objects": [{"name": "A", "components": [)") + c.component +
                                     "]}]}"));
        const auto lines = h.Log();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().text.find(c.expected), std::string::npos) << lines.back().text;
        EXPECT_NE(lines.back().text.find(h.lastScenePath() + "\": object \"A\""), std::string::npos)
            << lines.back().text;
        EXPECT_EQ(lines.back().text.find("\" in \"") != std::string::npos, c.namesInclude) << lines.back().text;
    }
}

// Plans are made once per file: every later load and copy builds from them, each copy on its own.
TEST(SceneFile, ALoadedSceneBuildsTheSameOnEveryLoadAndCopy) {
    engine::testing::Harness::Options o;
    o.dataDir = ENGINE_FIXTURES;
    engine::testing::Harness h(std::move(o));
    enginetest::RegisterTestTypes(h.registry());
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "A", "layer": 3, "scale": [2, 2], "children": [
        {"name": "B", "active": false, "components": [{"type": "TextMesh", "$include": "text.json"}]}]}
    ], "templates": {"T": {"components": [{"type": "TextMesh", "$include": "text.json", "text": "copy"}],
                           "children": [{"name": "Inner"}]}}})"));
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        if (load == 1) {
            ASSERT_TRUE(h.engine().LoadSceneFileNow(h.lastScenePath(), "Test"));
        }
        GameObject* a = h.engine().Find("A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->layer, 3);
        EXPECT_FLOAT_EQ(a->transform().localScale.z, 1);
        GameObject* b = h.engine().Find("A/B");
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->activeSelf());
        EXPECT_EQ(b->GetComponent<TextMesh>()->fontSize, 42);
        GameObject* first = h.engine().Instantiate(h.engine().FindTemplate("T"));
        GameObject* second = h.engine().Instantiate(h.engine().FindTemplate("T"));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->name(), "T(Clone)");
        first->GetComponent<TextMesh>()->text = "changed";
        EXPECT_EQ(second->GetComponent<TextMesh>()->text, "copy");
        EXPECT_EQ(second->GetComponent<TextMesh>()->fontSize, 42);
        EXPECT_NE(second->transform().Find("Inner"), nullptr);
    }
}

TEST(SceneFile, BindingsCallTheNamedOperation) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Box", "components": [{"type": "Animation",
        "clips": [{"name": "pop", "tracks": [{"property": "scale", "keys": [[0, 1, 1, 1], [0.5, 2, 2, 1]]}]}]}]}
    ]})"));
    Json bindings = Json::parse(R"([{"target": "Box", "type": "Animation", "operation": "Play", "argument": "pop"}])");
    Event ev;
    LoadContext ctx{h.engine(), [&](std::string_view p) { return h.engine().Find(p); }, {}, {}};
    ASSERT_EQ(FieldCodec<Event>::Read(bindings, ev, ctx), "");
    for (auto& d : ctx.deferred) ASSERT_EQ(d(), "");
    h.Step();
    ev.Invoke();
    h.StepSeconds(0.25f);
    const float s = h.engine().Find("Box")->transform().localScale.x;
    EXPECT_GT(s, 1.3f);
    EXPECT_LT(s, 1.7f);
    h.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(h.engine().Find("Box")->transform().localScale.x, 2);
}

}  // namespace
