// Share: the height's picture written where the player is told, with the digits where the share
// card puts them, and the words on the clipboard.
#include "platform/device/share.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/ext_init.h"
#include "navigation/dialogs.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/render/texture.h"
#include "run/height_readouts.h"
#include "tests/menus_support.h"
#include "tests/run_game.h"

namespace seaward::test {
namespace {

std::shared_ptr<sw::Texture> Picture(const fs::path& p) {
  std::string why;
  auto t = sw::LoadImageFile(p.string(), &why);
  EXPECT_NE(t, nullptr) << p << ": " << why;
  return t;
}

uint32_t Rgba(const sw::Texture& t, int x, int y) {
  const uint8_t* p = &t.rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Where the card's glyphs stand, worked out here from the glyph files themselves: right-aligned
// about the middle (the first glyph's width taken for each), `spacing` apart, their middle row
// at the picture's middle.
struct Placed {
  std::shared_ptr<sw::Texture> glyph;
  int left, top;
};
std::vector<Placed> Layout(const std::vector<std::string>& glyphs, int W, int H) {
  const int spacing = 10;
  std::vector<std::shared_ptr<sw::Texture>> pics;
  for (const std::string& g : glyphs)
    pics.push_back(Picture(SourceDir() + "/assets/Digits/" + g + ".png"));
  const int h0 = Picture(SourceDir() + "/assets/Digits/0.png")->height;
  const int total = int(glyphs.size()) * (pics[0]->width + spacing);
  const int right = W - W / 2 + total / 2;
  const int startY = int(H * 0.5f - 0.5f * float(h0));  // counted from the bottom
  std::vector<Placed> out;
  int offset = 0;
  for (size_t i = pics.size(); i-- > 0;) {
    const int gw = pics[i]->width, gh = pics[i]->height;
    out.push_back({pics[i], right - offset - gw, H - startY - gh});
    offset += gw + spacing;
  }
  return out;
}

TEST(Share, TheGameOverCardWritesTheHeightsPictureAndSaysWhere) {
  Boot();
  const fs::path dir = TempDir("data");
  std::vector<std::string> copied;
  sw::Share::SetSender(sw::SaveToFolder(dir.string(), [&](const std::string& t) {
    copied.push_back(t);
    return true;
  }));
  sw::DeviceInfo d = sw::Device::info();
  d.localDateTime = "2027-01-03 09:05:07";
  sw::Device::Set(d);
  game::ExtInit::forcedLanguage = "en";
  game::Distance::Value = 152;
  Load("GAMEOVER");
  Step(30);
  Click("Canvas/Share");
  Step(2);

  const fs::path file = dir / "share-20270103-090507.png";
  ASSERT_TRUE(fs::exists(file)) << "the file the player is told of";
  auto pic = Picture(file);
  auto card = Picture(SourceDir() + "/assets/ShareImg.png");
  ASSERT_TRUE(pic && card);
  EXPECT_EQ(pic->width, card->width);
  EXPECT_EQ(pic->height, card->height);
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0], "I dove into the sea from a 152m ladder in Seaward. Can you beat that?");
  const std::string tip = game::TipMessage::Intance()->tip->text;
  EXPECT_NE(tip.find(file.string()), std::string::npos) << tip;
  EXPECT_NE(tip.find("copied"), std::string::npos) << tip;

  // Every opaque pixel of each glyph is in the file where the card puts it; the card shows
  // through elsewhere, left of the number too.
  const auto placed = Layout({"1", "5", "2", "m"}, card->width, card->height);
  for (const Placed& g : placed) {
    int changed = 0, opaque = 0, matching = 0;
    for (int y = 0; y < g.glyph->height; ++y)
      for (int x = 0; x < g.glyph->width; ++x) {
        const int px = g.left + x, py = g.top + y;
        changed += Rgba(*pic, px, py) != Rgba(*card, px, py);
        if ((Rgba(*g.glyph, x, y) & 0xff) == 0xff) {
          ++opaque;
          matching += Rgba(*pic, px, py) == Rgba(*g.glyph, x, y);
        }
      }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(matching, opaque) << "the glyph at x " << g.left;
    EXPECT_GT(changed, opaque / 2) << "the glyph at x " << g.left;
  }
  const Placed& first = placed.back();
  for (int y = first.top; y < first.top + first.glyph->height; ++y)
    for (int x = first.left - 60; x < first.left; ++x)
      ASSERT_EQ(Rgba(*pic, x, y), Rgba(*card, x, y)) << x << "," << y;

  // A second share in the same second keeps the first picture.
  game::TipMessage::Intance()->tip->object().SetActive(false);
  Click("Canvas/Share");
  EXPECT_TRUE(fs::exists(dir / "share-20270103-090507-2.png"));
  sw::Share::SetSender(nullptr);
  sw::Device::Set(sw::DeviceInfo{});
}

TEST(Share, SavingToAFolderThatCannotTakeItFailsAndLeavesNothing) {
  auto pic = std::make_shared<sw::Texture>(4, 4);
  const fs::path dir = TempDir("blocked");
  WriteFile(dir / "file", "not a folder");
  const auto out = sw::SaveToFolder((dir / "file").string())({pic, "words", "", "share-1.png"});
  EXPECT_EQ(out.kind, sw::ShareOutcome::Kind::Failed);
  EXPECT_FALSE(out.error.empty());
  EXPECT_FALSE(out.textCopied) << "no clipboard was given";

  // The desktop and headless runs keep their pictures in the data folder.
  const fs::path data = TempDir("cli");
  WriteFile(data / "share.txt", "20 click Canvas/Share\n");
  const auto run = RunGame({"--headless", "--scene", "GAMEOVER", "--data-dir", data.string(),
                            "--input", (data / "share.txt").string(), "--frames", "40"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto saved = Picture(data / "share-20260101-120000.png");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->width, Picture(SourceDir() + "/assets/ShareImg.png")->width);
}

}  // namespace
}  // namespace seaward::test
