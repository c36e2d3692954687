// What an internal error tells the user. (That it ends the program is tested under Wine.)
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "base/guard.h"

namespace {

template <class Throw>
std::string described(Throw throw_it) {
    try {
        throw_it();
    } catch (...) {
        return describe_current_exception();
    }
    return "nothing thrown";
}

}  // namespace

TEST(InternalError, TheMessageSaysWhatFailed) {
    EXPECT_EQ(described([] { throw std::runtime_error("the view failed"); }), "the view failed");
    EXPECT_EQ(described([] { throw std::bad_alloc(); }), std::bad_alloc().what());
    // Not every exception is a standard one.
    EXPECT_EQ(described([] { throw 42; }), "an exception of unknown type");
    EXPECT_EQ(described([] { throw std::string("text"); }), "an exception of unknown type");
    EXPECT_EQ(internal_error_message("the view failed"),
              "Tenebryx stopped because of an internal error: the view failed");
}
