// The two widgets, a 5x5 digit glyph and a unary counter, and the comma-list reader.
#pragma once

#include <cstdint>
#include <string>

#include "lumen/combiner.h"

namespace lumen {

extern const std::uint32_t digitMask[10];

class Digit : public Region, public Combiner {
  public:
    Digit(Group& group, unsigned int firstDev, unsigned int firstLed, bool rotate, bool swapx,
          bool swapy);
    // Raises "Digit value must be between 0 and 9" above 9.
    void set(unsigned int value);
    void setData(const std::string& v) override;

    bool rotate;
    bool swapx;
    bool swapy;
};

class Unary : public Region, public Combiner {
  public:
    Unary(Group& g, unsigned int d1, unsigned int d2, unsigned int l1, unsigned int l2);
    void set(unsigned int v);
    void setData(const std::string& d) override;
};

Combiner* makeDigit(Group& g, const std::string& name, const std::string& args);
Combiner* makeUnary(Group& g, const std::string& name, const std::string& args);

// Reads `len` comma-separated hex fields into target; a wrong count is reported on stderr.
// Instantiated for int and char.
template <class T>
void parse(const std::string& val, T* target, unsigned int len);

}  // namespace lumen
