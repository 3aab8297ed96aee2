#include "desktop/idle/InhibitorTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace glimmora::idle {
namespace {

using Refusal = InhibitorTable::Refusal;

// Cookies from a script, for tests that need to know them.
InhibitorTable::CookieSource Script(std::vector<std::uint32_t> cookies) {
    auto next = std::make_shared<std::size_t>(0);
    return [cookies, next] { return cookies.at((*next)++ % cookies.size()); };
}

TEST(InhibitorTable, HoldsUntilEveryCookieIsGivenBack) {
    InhibitorTable table;
    EXPECT_TRUE(table.Empty());
    const auto film = table.Add(":1.5", "player", "a film");
    const auto call = table.Add(":1.9", "phone", "a call");
    EXPECT_NE(film, 0u);
    EXPECT_NE(call, 0u);
    EXPECT_NE(film, call);
    EXPECT_EQ(table.Describe(), "player: a film (and 1 more)");

    EXPECT_TRUE(table.Remove(film, ":1.5"));
    EXPECT_FALSE(table.Empty());
    EXPECT_EQ(table.Describe(), "phone: a call");
    EXPECT_FALSE(table.Remove(film, ":1.5"));  // twice
    EXPECT_TRUE(table.Remove(call, ":1.9"));
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Describe(), "");
}

TEST(InhibitorTable, OnlyTheClientThatTookACookieGivesItBack) {
    InhibitorTable table(Script({7, 9}));
    const auto cookie = table.Add(":1.5", "player", "a film");
    ASSERT_EQ(cookie, 7u);
    // Another client's cookie, one nobody holds, and 0: the same answer.
    EXPECT_FALSE(table.Remove(cookie, ":1.6"));
    EXPECT_FALSE(table.Remove(9, ":1.5"));
    EXPECT_FALSE(table.Remove(0, ":1.5"));
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_TRUE(table.Remove(cookie, ":1.5"));
}

TEST(InhibitorTable, AClientLeavingTakesAllItsInhibitorsAndNoOneElses) {
    InhibitorTable table;
    table.Add(":1.5", "browser", "tab 1");
    table.Add(":1.5", "browser", "tab 2");
    const auto other = table.Add(":1.7", "player", "a film");
    table.Add(":1.5", "browser", "tab 3");
    EXPECT_EQ(table.DropClient(":1.5"), 3u);
    EXPECT_EQ(table.DropClient(":1.5"), 0u);
    EXPECT_EQ(table.DropClient(":1.50"), 0u);  // a name that only starts alike
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_TRUE(table.Remove(other, ":1.7"));
}

TEST(InhibitorTable, RefusesAClientThatNeverGivesBack) {
    InhibitorTable table;
    for (std::size_t i = 0; i < InhibitorTable::kMostPerClient; ++i) {
        ASSERT_NE(table.Add(":1.5", "leaky", "again"), 0u);
    }
    Refusal refusal = Refusal::None;
    EXPECT_EQ(table.Add(":1.5", "leaky", "once more", &refusal), 0u);
    EXPECT_EQ(refusal, Refusal::ClientFull);
    // Others are not punished for it.
    EXPECT_NE(table.Add(":1.6", "player", "a film"), 0u);
}

TEST(InhibitorTable, ManyClientsTogetherMeetACapInAll) {
    InhibitorTable table;
    const std::size_t clients = InhibitorTable::kMostInAll / InhibitorTable::kMostPerClient + 2;
    std::size_t taken = 0;
    Refusal refusal = Refusal::None;
    for (std::size_t c = 0; c < clients; ++c) {
        for (std::size_t i = 0; i < InhibitorTable::kMostPerClient; ++i) {
            if (table.Add(":1." + std::to_string(c), "app", "r", &refusal) != 0) ++taken;
        }
    }
    EXPECT_EQ(taken, InhibitorTable::kMostInAll);
    EXPECT_EQ(refusal, Refusal::TableFull);
    // Room again once a client leaves.
    EXPECT_EQ(table.DropClient(":1.0"), InhibitorTable::kMostPerClient);
    EXPECT_NE(table.Add(":1.99", "player", "a film"), 0u);
}

TEST(InhibitorTable, CookiesAreNeverHandedOutTwiceAtOnce) {
    InhibitorTable table;
    std::set<std::uint32_t> held;
    // Churn: take many, give most back, so the counter moves on while some stay.
    for (int round = 0; round < 2000; ++round) {
        const auto cookie = table.Add(":1." + std::to_string(round % 50), "app", "r");
        ASSERT_NE(cookie, 0u);
        ASSERT_TRUE(held.insert(cookie).second) << "cookie " << cookie << " handed out twice";
        if (round % 7 != 0) {
            ASSERT_TRUE(table.Remove(cookie, ":1." + std::to_string(round % 50)));
            held.erase(cookie);
        }
    }
    EXPECT_EQ(table.Size(), held.size());
}

TEST(InhibitorTable, WhatACallerSaysIsKeptShortAndCutOnAWholeCharacter) {
    InhibitorTable table;
    // 119 bytes, then a two-byte character that would end past the limit.
    const std::string application = std::string(119, 'a') + "\xc3\xa9" + "tail";
    table.Add(":1.5", application, std::string(1000, 'r'));
    EXPECT_EQ(table.Describe(), std::string(119, 'a') + ": " +
                                    std::string(InhibitorTable::kLongestText, 'r'));
}

// A caller that asks through a one-shot command leaves at once, and gives
// the cookie back through another command.
TEST(InhibitorTable, OneThatOutlivesItsClientStaysUntilItsCookieComesBack) {
    InhibitorTable table(Script({11, 12, 13}));
    ASSERT_EQ(table.Add(":1.5", "0x2a00007", "xdg-screensaver", nullptr, true), 11u);
    ASSERT_EQ(table.Add(":1.5", "player", "a film"), 12u);
    EXPECT_EQ(table.DropClient(":1.5"), 1u);  // the film only
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.DropClient(""), 0u);
    EXPECT_TRUE(table.Remove(11, ":1.9"));  // whoever has the cookie
    EXPECT_TRUE(table.Empty());

    // Bounded on their own, as nobody's leaving ends them.
    InhibitorTable many;
    Refusal refusal = Refusal::None;
    std::size_t taken = 0;
    for (std::size_t i = 0; i <= InhibitorTable::kMostOutliving; ++i) {
        if (many.Add(":1." + std::to_string(i), "w", "xdg-screensaver", &refusal, true) != 0)
            ++taken;
    }
    EXPECT_EQ(taken, InhibitorTable::kMostOutliving);
    EXPECT_EQ(refusal, Refusal::OutlivingFull);
}

TEST(InhibitorTable, CookiesFromTheSourceSkipZeroAndThoseStillHeld) {
    InhibitorTable table(Script({0, 5, 5, 0, 6}));
    EXPECT_EQ(table.Add(":1.5", "a", "r"), 5u);  // 0 means refused: never a cookie
    EXPECT_EQ(table.Add(":1.5", "a", "r"), 6u);  // 5 is still held
}

TEST(InhibitorTable, CookiesCannotBeGuessedFromOnesSeen) {
    // A client that saw its own cookies must not be able to name another's:
    // no run of neighbours, and two daemons do not agree.
    InhibitorTable first;
    InhibitorTable second;
    std::vector<std::uint32_t> mine;
    std::size_t neighbours = 0;
    std::size_t agree = 0;
    for (int i = 0; i < 64; ++i) {
        mine.push_back(first.Add(":1.5", "a", "r"));
        if (i > 0 && mine[i] - mine[i - 1] < 1024) ++neighbours;
        if (second.Add(":1.5", "a", "r") == mine.back()) ++agree;
    }
    EXPECT_LT(neighbours, 2u);
    EXPECT_LT(agree, 2u);
}

}  // namespace
}  // namespace glimmora::idle
