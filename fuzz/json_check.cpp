#include "json_check.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace fuzz {
namespace {

class TopMembersSax final : public nlohmann::json_sax<nlohmann::json> {
public:
    TopMembers got;

    bool null() override { return value(); }
    bool boolean(bool b) override
    {
        value();
        if (depth_ == 1 && key_ == "failed")
            got.failed = b;
        return true;
    }
    bool number_integer(number_integer_t n) override
    {
        value();
        if (depth_ == 1 && key_ == "pass")
            got.pass = n;
        return true;
    }
    bool number_unsigned(number_unsigned_t n) override
    {
        value();
        if (depth_ == 1 && key_ == "pass" && n <= static_cast<uint64_t>(INT64_MAX))
            got.pass = static_cast<int64_t>(n);
        return true;
    }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override
    {
        got.object = got.object || depth_ == 0;
        return open();
    }
    bool key(string_t& k) override
    {
        if (depth_ == 1)
            key_ = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // A value of a member at the top level replaces what an earlier one of that key said.
    bool value()
    {
        if (depth_ == 1) {
            if (key_ == "pass")
                got.pass.reset();
            if (key_ == "failed")
                got.failed.reset();
        }
        return true;
    }
    bool open()
    {
        value();
        ++depth_;
        return true;
    }
    bool close()
    {
        --depth_;
        return true;
    }
    int depth_ = 0;
    std::string key_;
};

}  // namespace

bool wholeUtf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

// A validating parser many times the speed of the JSON library's (a payload of a few kilobytes is
// checked at every run), kept for the process. Stricter in one way: a NUL byte is no end of the
// text. Numbers it does not hold (beyond 64 bits) are left to the JSON library's judgement.
bool validJson(std::string_view text)
{
    static simdjson::dom::parser parser;
    const simdjson::error_code error = parser.parse(text.data(), text.size(), true).error();
    if (error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE)
        return nlohmann::json::accept(text);
    return error == simdjson::SUCCESS;
}

TopMembers topMembers(const std::string& text)
{
    TopMembersSax sax;
    if (!nlohmann::json::sax_parse(text, &sax))
        return {};
    return sax.got;
}

}  // namespace fuzz
