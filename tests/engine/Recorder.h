#pragma once
// Components for the engine tests that write what happens to them into one shared journal.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/TypeRegistry.h"

namespace enginetest {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
public:
    std::string tag;

protected:
    void Awake() override { Journal().push_back("awake " + tag); }
    void Start() override { Journal().push_back("start " + tag); }
    void Update() override { Journal().push_back("update " + tag); }
    void OnDestroy() override { Journal().push_back("destroy " + tag); }
};

// Same behaviour, registered with an early and a late execution order.
class EarlyRecorder : public Recorder {};
class LateRecorder : public Recorder {};

/// A class-level value that must cross scene loads.
class Counter : public engine::Component {
public:
    static int loads;
    engine::Ref<engine::GameObject> target;
    engine::TemplateRef prefab;

protected:
    void Awake() override { ++loads; }
};
inline int Counter::loads = 0;

inline void RegisterTestTypes(engine::TypeRegistry& r) {
    r.Register<Recorder>("Recorder").Field("tag", &Recorder::tag);
    r.Register<EarlyRecorder>("EarlyRecorder", -10).Field("tag", &Recorder::tag);
    r.Register<LateRecorder>("LateRecorder", 10).Field("tag", &Recorder::tag);
    r.Register<Counter>("Counter").Field("target", &Counter::target).Field("prefab", &Counter::prefab);
}

/// Journal entries that start with prefix, in order.
inline std::vector<std::string> Entries(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : Journal())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

}  // namespace enginetest
