// The run's context: the subsystems' groups of state and the build's
// variation points.
#include "shell/windows/station.h"

#include <gtest/gtest.h>

#include <string>

#include "older_build/variants.h"
#include "shell/variants.h"

namespace {

struct Counted {
  explicit Counted(shell::Station& s) : station(&s) { ++made; }
  shell::Station* station;
  std::string text;
  static inline int made = 0;
};

struct Plain {
  int value = 7;
};

TEST(StationGroups, EachGroupIsMadeOnceOnFirstUseAndKnowsItsStation) {
  Counted::made = 0;
  shell::Station station;
  EXPECT_EQ(Counted::made, 0);
  Counted& first = station.group<Counted>();
  first.text = "kept";
  EXPECT_EQ(first.station, &station);
  EXPECT_EQ(&station.group<Counted>(), &first);
  EXPECT_EQ(station.group<Counted>().text, "kept");
  EXPECT_EQ(Counted::made, 1);
  EXPECT_EQ(station.group<Plain>().value, 7);

  shell::Station other;
  EXPECT_NE(&other.group<Counted>(), &first);
  EXPECT_EQ(other.group<Counted>().text, "");
}

struct Proposal {
  std::string rule = "newer";
};

TEST(Variants, ASeamIsItsDefaultUntilABuildSetsIt) {
  shell::Variants newer;
  EXPECT_EQ(newer.get<Proposal>().rule, "newer");
  EXPECT_TRUE(newer.get<shell::SchemaFact>().newer_columns);

  shell::Variants varied;
  varied.set(Proposal{"older"});
  EXPECT_EQ(varied.get<Proposal>().rule, "older");
  shell::Variants copy = varied;
  EXPECT_EQ(copy.get<Proposal>().rule, "older");
  EXPECT_EQ(newer.get<Proposal>().rule, "newer");
}

TEST(Variants, TheOlderBuildWorksWithoutTheNewerColumns) {
  const shell::Variants older = older_build::variants();
  EXPECT_EQ(older.build_name, "station_older");
  EXPECT_FALSE(older.get<shell::SchemaFact>().newer_columns);
}

}  // namespace
