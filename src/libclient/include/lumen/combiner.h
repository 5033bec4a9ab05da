// The widget engine: LED states and five colour tables composed and painted into a region,
// optionally repainted by an animation thread; plus the registries of widget kinds and
// animations.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lumen/group.h"

namespace lumen {

class Combiner;
class CombinerImpl;

using AnimationCallback = std::function<void(Combiner& c, unsigned int frame, unsigned int freq,
                                             const std::string& params)>;
using AnimationFactory =
    std::map<std::string,
             std::pair<std::string, std::function<AnimationCallback(const std::string&)>>>;
using CombinerFactory =
    std::map<std::string,
             std::pair<std::string, std::function<Combiner*(Group& g, const std::string& name,
                                                            const std::string& args)>>>;

class Combiner {
  public:
    enum State { OFF = 0, ON = 1, ON_1 = 2, ON_2 = 3, ON_3 = 4 };
    static constexpr int layerCount = 5;

    struct AnimationData {
        unsigned char* matrix[layerCount];
    };

    explicit Combiner(Region& r);
    virtual ~Combiner();
    Combiner(const Combiner&) = delete;
    Combiner& operator=(const Combiner&) = delete;

    virtual void setData(const std::string& s);
    void setDataBinary(unsigned int v);
    // Composes the states and tables into colours and paints the region.
    void setColor();
    State* stateData();
    AnimationData& animationData();
    std::size_t size() const;
    std::size_t width() const;

    void selectAnimation(const std::string& name, unsigned int frequency,
                         const std::string& params);
    void stopAnimation();
    void setFrequency(unsigned int frequency);

    static std::vector<std::pair<std::string, std::string>> listAnimations();
    static std::vector<std::pair<std::string, std::string>> listCombiners();
    static Combiner* create(Group& g, const std::string& name, const std::string& arg);

    std::unique_ptr<CombinerImpl> _p;
};

AnimationFactory& animationFactory();
CombinerFactory& combinerFactory();
AnimationCallback acSelf(AnimationCallback cb);

// The library's debug flag: DEBUG present in the environment at start.
extern const bool debugOn;

}  // namespace lumen
