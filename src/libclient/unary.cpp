/*
 * A Unary widget is both a region and a combiner over that same region. Setting a value lights
 * that many LEDs in region order and repaints. The "Unary" registry entry builds one from four
 * whitespace-separated numbers.
 */
#include <algorithm>
#include <limits>
#include <sstream>

#include "combiner_impl.h"
#include "lumen/widgets.h"
#include "widget_args.h"

namespace lumen {

Unary::Unary(Group& g, unsigned int d1, unsigned int d2, unsigned int l1, unsigned int l2)
    : Region(g, d1, d2, l1, l2), Combiner(static_cast<Region&>(*this)) {}

void Unary::set(unsigned int v) {
    const std::size_t count = Combiner::size();
    // Values past the region size are clamped, so set(100) on a 20-LED region lights all 20.
    const std::size_t lit = std::min<std::size_t>(v, count);
    std::lock_guard<std::recursive_mutex> lock(_p->mutex);
    State* state = stateData();
    for (std::size_t i = 0; i < count; ++i) {
        state[i] = i < lit ? ON : OFF;
    }
    Combiner::setColor();
}

void Unary::setData(const std::string& d) {
    // Negative and oversized numbers light everything.
    set(readValue(d, std::numeric_limits<std::uint32_t>::max()));
}

Combiner* makeUnary(Group& g, const std::string&, const std::string& args) {
    std::istringstream in(args);
    unsigned int d1 = 0;
    unsigned int d2 = 0;
    unsigned int l1 = 0;
    unsigned int l2 = 0;
    // Reading stops at the first missing or malformed field, which stays 0 along with every later
    // bound; the Region constructor then checks the bounds.
    readField(in, d1) && readField(in, d2) && readField(in, l1) && readField(in, l2);
    return new Unary(g, d1, d2, l1, l2);
}

const CombinerFactory::mapped_type unesed_reg_Unary = combinerFactory()["Unary"] = {
    "(firstDev lastDev firstLed lastLed) Simple unary counter", makeUnary};

}  // namespace lumen
