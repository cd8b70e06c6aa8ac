// Where the SM2 computations send the trace lines they show: the curve,
// signature, encryption and key-agreement code takes bytes and one of these,
// never the Workbench. Each call is one text as the item appends it (a line,
// or a piece of one: some traces continue a line with the next text).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace korvex {

class Sm2Trace {
public:
    // A trace that discards everything.
    Sm2Trace() = default;
    explicit Sm2Trace(std::function<void(std::u16string_view)> sink) : sink_(std::move(sink)) {}

    void operator()(std::u16string_view text) const
    {
        if (sink_)
            sink_(text);
    }
    // ASCII text, one code unit per byte.
    void operator()(std::string_view ascii) const
    {
        if (sink_)
            sink_(std::u16string(ascii.begin(), ascii.end()));
    }

private:
    std::function<void(std::u16string_view)> sink_;
};

}  // namespace korvex
