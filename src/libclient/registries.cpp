#include <cstdlib>

#include "lumen/combiner.h"

namespace lumen {

const bool debugOn = std::getenv("DEBUG") != nullptr;

// Both registries are created on first use and never released, so that registration objects
// in any file find them during static initialisation, whatever the order of the files.
AnimationFactory& animationFactory() {
    static AnimationFactory* af = new AnimationFactory;
    return *af;
}

CombinerFactory& combinerFactory() {
    static CombinerFactory* cf = new CombinerFactory;
    return *cf;
}

AnimationCallback acSelf(AnimationCallback cb) {
    return cb;
}

namespace {

template <class Registry>
std::vector<std::pair<std::string, std::string>> describe(const Registry& registry) {
    std::vector<std::pair<std::string, std::string>> list;
    list.reserve(registry.size());
    for (const auto& [name, entry] : registry) {
        list.emplace_back(name, entry.first);
    }
    return list;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> Combiner::listAnimations() {
    return describe(animationFactory());
}

std::vector<std::pair<std::string, std::string>> Combiner::listCombiners() {
    return describe(combinerFactory());
}

Combiner* Combiner::create(Group& g, const std::string& name, const std::string& arg) {
    const CombinerFactory& registry = combinerFactory();
    const auto entry = registry.find(name);
    if (entry == registry.end()) {
        return nullptr;
    }
    return entry->second.second(g, name, arg);
}

}  // namespace lumen
