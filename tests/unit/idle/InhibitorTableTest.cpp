/*
 * Takes and gives back cookies on an InhibitorTable and checks who may remove what, what Describe
 * says and how cookies are numbered. Add returns a nonzero cookie or 0 for a refusal, and Remove
 * needs that cookie together with the client name that took it. Each test builds its own table, so
 * neither cookies nor counts pass between them.
 */
#include "desktop/idle/InhibitorTable.h"

#include <gtest/gtest.h>

#include <set>

namespace glimmora::idle {
namespace {

using Result = InhibitorTable::RemoveResult;

TEST(InhibitorTable, HoldsUntilEveryCookieIsGivenBack) {
    InhibitorTable table;
    EXPECT_TRUE(table.Empty());
    const auto film = table.Add(":1.5", "player", "a film");
    const auto call = table.Add(":1.9", "phone", "a call");
    EXPECT_NE(film, 0u);
    EXPECT_NE(call, 0u);
    EXPECT_NE(film, call);
    // Describe names one inhibitor and only counts the others; once the film is given back, the
    // call takes its place.
    EXPECT_EQ(table.Describe(), "player: a film (and 1 more)");

    EXPECT_EQ(table.Remove(film, ":1.5"), Result::Removed);
    EXPECT_FALSE(table.Empty());
    EXPECT_EQ(table.Describe(), "phone: a call");
    EXPECT_EQ(table.Remove(film, ":1.5"), Result::Unknown);  // twice
    EXPECT_EQ(table.Remove(call, ":1.9"), Result::Removed);
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Describe(), "");
}

TEST(InhibitorTable, OnlyTheClientThatTookACookieGivesItBack) {
    InhibitorTable table;
    const auto cookie = table.Add(":1.5", "player", "a film");
    // A refused removal must leave the entry alone, which the size of 1 at the end confirms.
    EXPECT_EQ(table.Remove(cookie, ":1.6"), Result::NotOwner);
    EXPECT_EQ(table.Remove(cookie + 1, ":1.5"), Result::Unknown);
    EXPECT_EQ(table.Remove(0, ":1.5"), Result::Unknown);
    EXPECT_EQ(table.Size(), 1u);
}

TEST(InhibitorTable, AClientLeavingTakesAllItsInhibitorsAndNoOneElses) {
    InhibitorTable table;
    table.Add(":1.5", "browser", "tab 1");
    table.Add(":1.5", "browser", "tab 2");
    const auto other = table.Add(":1.7", "player", "a film");
    // Added after the other client's entry, so dropping ":1.5" has to reach past an entry that
    // stays.
    table.Add(":1.5", "browser", "tab 3");
    EXPECT_EQ(table.DropClient(":1.5"), 3u);
    EXPECT_EQ(table.DropClient(":1.5"), 0u);
    EXPECT_EQ(table.DropClient(":1.50"), 0u);  // a name that only starts alike
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Remove(other, ":1.7"), Result::Removed);
}

TEST(InhibitorTable, RefusesAClientThatNeverGivesBack) {
    InhibitorTable table;
    // Fills one client exactly to its limit; the next Add for that name is the first to get 0.
    for (std::size_t i = 0; i < InhibitorTable::kMostPerClient; ++i) {
        ASSERT_NE(table.Add(":1.5", "leaky", "again"), 0u);
    }
    EXPECT_EQ(table.Add(":1.5", "leaky", "once more"), 0u);
    // Others are not punished for it.
    EXPECT_NE(table.Add(":1.6", "player", "a film"), 0u);
}

TEST(InhibitorTable, CookiesAreNeverHandedOutTwiceAtOnce) {
    InhibitorTable table;
    std::set<std::uint32_t> held;
    // Churn: take many, give most back, so the counter moves on while some stay.
    for (int round = 0; round < 2000; ++round) {
        // Every seventh cookie is kept, 286 in all. Spread over fifty client names that is at most
        // six each; with a single name the per-client limit could end the run early.
        const auto cookie = table.Add(":1." + std::to_string(round % 50), "app", "r");
        ASSERT_NE(cookie, 0u);
        // The set holds only cookies not yet given back, so a number may come round again once it
        // has been erased here.
        ASSERT_TRUE(held.insert(cookie).second) << "cookie " << cookie << " handed out twice";
        if (round % 7 != 0) {
            ASSERT_EQ(table.Remove(cookie, ":1." + std::to_string(round % 50)), Result::Removed);
            held.erase(cookie);
        }
    }
    EXPECT_EQ(table.Size(), held.size());
}

TEST(InhibitorTable, WhatACallerSaysStaysOnOneShortLine) {
    InhibitorTable table;
    table.Add(":1.5", "two\nlines", std::string(1000, 'r') + "\n");
    const std::string line = table.Describe();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The line break inside the name becomes a space, and the 1001-character reason is cut to
    // kLongestText with no mark for the cut.
    EXPECT_EQ(line, "two lines: " + std::string(InhibitorTable::kLongestText, 'r'));
}

TEST(InhibitorTable, CookiesWrapPastZeroAndSkipThoseStillHeld) {
    // The argument is the first cookie to hand out, which puts the wrap two steps away instead of
    // four billion.
    InhibitorTable table(0xFFFFFFFEu);
    EXPECT_EQ(table.Add(":1.5", "a", "r"), 0xFFFFFFFEu);
    EXPECT_EQ(table.Add(":1.5", "a", "r"), 0xFFFFFFFFu);
    EXPECT_EQ(table.Add(":1.5", "a", "r"), 1u);  // never 0: 0 means refused
    InhibitorTable held(1);
    EXPECT_EQ(held.Add(":1.5", "a", "r"), 1u);
    EXPECT_EQ(held.Add(":1.5", "a", "r"), 2u);
    InhibitorTable wrapped(0xFFFFFFFFu);
    EXPECT_EQ(wrapped.Add(":1.5", "a", "r"), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace glimmora::idle
