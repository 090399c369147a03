// The command line after the module name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player/app/options.h"

namespace {

korvan::Options parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "korvan");
    return korvan::parse_options(static_cast<int>(arguments.size()), arguments.data());
}

TEST(Options, TheFirstArgumentIsAlwaysTheModule) {
    for (const char* name : {"song.xm", "--render", "-h", "no extension", ""}) {
        korvan::Options o = parse({name});
        EXPECT_EQ(o.module, name);
        EXPECT_EQ(o.render_path, "");
        EXPECT_EQ(o.error, "");
    }
}

TEST(Options, KnownOptionsInEitherFormAndUnknownArgumentsIgnored) {
    korvan::Options o =
        parse({"song.xm", "extra", "--render", "out.WAV", "--seconds=2.5", "-x", "--rate", "22050",
               "--trace=bus.txt", "--volume", "3", "--loops", "3", "--verbose"});
    EXPECT_EQ(o.module, "song.xm");
    EXPECT_EQ(o.render_path, "out.WAV");
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.rate, 22050u);
    EXPECT_EQ(o.trace_path, "bus.txt");
    EXPECT_EQ(o.loops, 3u);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(parse({"song.xm", "--render", "-"}).render_path, "-") << "standard output";
    EXPECT_EQ(parse({"song.xm", "--loops=1000"}).loops, 1000u);

    EXPECT_FALSE(o.info);
    EXPECT_TRUE(parse({"song.xm", "--info"}).info);
    EXPECT_TRUE(parse({"song.xm", "--rate", "22050", "--info"}).info);

    korvan::Options defaults = parse({"song.xm"});
    EXPECT_EQ(defaults.rate, 48000u);
    EXPECT_EQ(defaults.seconds, std::nullopt);
    EXPECT_EQ(defaults.trace_path, "");
    EXPECT_EQ(defaults.loops, 1u);
    EXPECT_FALSE(defaults.verbose);
}

TEST(Options, BadValuesAreErrorsThatNameTheOption) {
    const std::vector<std::vector<const char*>> cases = {
        {"--render"},           {"--render", "out.mp3"}, {"--seconds", "0"},   {"--seconds", "-1"},
        {"--seconds", "abc"},   {"--seconds", "1e9"},    {"--seconds", "nan"}, {"--rate", "100"},
        {"--rate", "48k"},      {"--rate", "-48000"},    {"--rate", "999999"}, {"--trace="},
        {"--seconds=", "song"}, {"--loops", "0"},        {"--loops", "1001"},  {"--loops", "x"},
        {"--loops", "+2"},      {"--render", "--"},
    };
    for (const auto& arguments : cases) {
        std::vector<const char*> line = {"song.xm"};
        line.insert(line.end(), arguments.begin(), arguments.end());
        korvan::Options o = parse(line);
        std::string option =
            std::string(arguments[0]).substr(0, std::string(arguments[0]).find('='));
        EXPECT_NE(o.error.find(option), std::string::npos) << arguments[0] << ": " << o.error;
    }
}

TEST(Options, HelpIsAskedForByTheFirstArgument) {
    EXPECT_TRUE(korvan::asks_for_help("-h"));
    EXPECT_TRUE(korvan::asks_for_help("--help"));
    EXPECT_FALSE(korvan::asks_for_help("-help"));
    EXPECT_FALSE(korvan::asks_for_help("song.xm"));
    std::string usage = korvan::usage_text();
    for (const char* option : {"--render", "--seconds", "--rate", "--trace", "--loops", "--verbose",
                               "--full", "--info", "ULTRASND"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
