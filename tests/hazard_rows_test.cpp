// Rows of birds up a tall tower: two different rows never share a height (their shapes never
// overlap from below to above, whatever their kinds and the twins they bring), and no diamond or
// power-up lies in the band another row's bird flies through. Read from the shapes the world
// really holds, in towers started tall on seeds of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/time/random.h"
#include "run/enemy.h"
#include "run/hazard_field.h"
#include "run/pickups.h"
#include "tests/harness.h"
#include "tests/menus_support.h"

namespace {

struct Band {
  float row, lo, hi;  // the height of its row; the lowest and highest point of its shapes
  std::string what;
};

Band BandOf(sw::Object& o, const std::string& what) {
  Band b{o.position().y, INFINITY, -INFINITY, what};
  for (sw::Collider* c : o.GetComponents<sw::Collider>()) {
    if (c->IsCircle()) {
      sw::Vec2 at;
      float r;
      c->WorldCircle(at, r);
      b.lo = std::min(b.lo, at.y - r);
      b.hi = std::max(b.hi, at.y + r);
      continue;
    }
    std::vector<sw::Vec2> outline;
    c->WorldPolygon(outline);
    for (const sw::Vec2& p : outline) {
      b.lo = std::min(b.lo, p.y);
      b.hi = std::max(b.hi, p.y);
    }
  }
  return b;
}

std::string Where(const Band& b) {
  return b.what + " at " + std::to_string(b.row) + " [" + std::to_string(b.lo) + ", " +
         std::to_string(b.hi) + "]";
}

TEST(HazardRows, NoTwoRowsShareAHeightAndNoPickupLiesInAnotherRowsBand) {
  int birds = 0, pickups = 0, overlaps = 0, pickupsInBands = 0;
  for (uint64_t seed = 501; seed <= 516; ++seed) {
    seaward::test::Boot();
    sw::Random::Seed(seed);
    game::HazardField::lazy = false;  // every hazard of the start an object, to be looked at
    std::string err;
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "ForceStartingJumpTo", 120, &err)) << err;
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    seaward::test::Step(3);  // the birds' starts, then their twins'

    std::vector<Band> rows, items;
    for (game::Enemy* e : sw::World::Get().FindObjectsOfType<game::Enemy>())
      rows.push_back(BandOf(e->object(), e->object().name));
    for (game::Diamond* d : sw::World::Get().FindObjectsOfType<game::Diamond>())
      items.push_back(BandOf(d->object(), "diamond"));
    for (game::PowerUp* p : sw::World::Get().FindObjectsOfType<game::PowerUp>())
      items.push_back(BandOf(p->object(), "power-up"));
    birds += int(rows.size());
    pickups += int(items.size());
    std::sort(rows.begin(), rows.end(), [](const Band& a, const Band& b) { return a.row < b.row; });
    // A bird and its twin share their row; any other two must not share a height.
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t j = i + 1; j < rows.size() && rows[j].lo < rows[i].hi + 2; ++j)
        if (rows[j].row != rows[i].row && rows[j].lo < rows[i].hi - 1e-4f) {
          ++overlaps;
          ADD_FAILURE() << "seed " << seed << ": " << Where(rows[i]) << " and " << Where(rows[j]);
        }
    for (const Band& it : items)
      for (const Band& r : rows)
        if (r.row != it.row && r.lo < it.hi - 1e-4f && it.lo < r.hi - 1e-4f) {
          ++pickupsInBands;
          ADD_FAILURE() << "seed " << seed << ": " << Where(it) << " in the band of " << Where(r);
        }
  }
  EXPECT_GT(birds, 16 * 60) << "tall towers, full of birds";
  EXPECT_GT(pickups, 16 * 5);
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(pickupsInBands, 0);
}

}  // namespace
