// The share picture: the height drawn in digit glyphs over the share background.
#include <cstdlib>
#include <vector>

#include "run/helper.h"

namespace game {

namespace {

// Pictures are addressed bottom-up here (row 0 is the bottom row), the way the layout below
// is measured; the engine's textures store their rows top-down.
sw::Color PixelUp(const sw::Texture& t, int x, int y) { return t.GetPixel(x, t.height - 1 - y); }
void SetPixelUp(sw::Texture& t, int x, int y, sw::Color c) { t.SetPixel(x, t.height - 1 - y, c); }
bool Inside(const sw::Texture& t, int x, int y) {
  return x >= 0 && y >= 0 && x < t.width && y < t.height;
}

}  // namespace

std::shared_ptr<sw::Texture> Helper::Create(int number) {
  if (!shareTexture || spriteNumbers.size() < 11) return nullptr;
  for (const auto& s : spriteNumbers)
    if (!s || !s->texture) return nullptr;

  // Digits from the most significant one, then the unit glyph; zero is a lone "0".
  std::vector<int> glyphs;
  if (number != 0) {
    glyphs.push_back(10);
    long long a = std::llabs(static_cast<long long>(number));
    while (a != 0) {
      glyphs.push_back(int(a % 10));
      a /= 10;
    }
    std::vector<int> reversed(glyphs.rbegin(), glyphs.rend());
    glyphs.swap(reversed);
  } else {
    glyphs.push_back(0);
  }

  const sw::Texture& bg = *shareTexture;
  const int W = bg.width, Hh = bg.height;
  const float h0 = spriteNumbers[0]->rect.h;
  const float w1 = spriteNumbers[size_t(glyphs.front())]->rect.w;
  const int n = int(glyphs.size());
  // The centring estimate takes the first glyph's width for every glyph.
  const int total = n * (int(w1) + litterSpacing);

  if (!bg.Need()) return nullptr;  // decoded only now that a share asks for it
  auto result = std::make_shared<sw::Texture>(W, Hh);
  result->rgba = bg.rgba;
  result->name = "ShareImg+" + std::to_string(number);
  result->Apply();

  const int startY = int(float(Hh) * portionY - 0.5f * h0);
  const int right = W - int(float(W) * portionX) + total / 2;

  int offset = 0;
  for (int g = n - 1; g >= 0; --g) {
    const sw::Sprite& s = *spriteNumbers[size_t(glyphs[size_t(g)])];
    const sw::Texture& src = *s.texture;
    const int gw = int(s.rect.w), gh = int(s.rect.h);
    const int srcX = int(s.rect.x);
    const int srcY = src.height - (int(s.rect.y) + gh);  // the rect's bottom row, bottom-up
    const int destX = right - offset - gw;
    for (int y = 0; y < gh; ++y) {
      for (int x = 0; x < gw; ++x) {
        // Parts of a number too long for the picture fall off its edges.
        if (!Inside(src, srcX + x, srcY + y) || !Inside(*result, destX + x, startY + y)) continue;
        const sw::Color a = PixelUp(src, srcX + x, srcY + y);
        if (a.a <= 0) continue;
        if (a.a >= 1) {
          SetPixelUp(*result, destX + x, startY + y, a);
          continue;
        }
        sw::Color d = PixelUp(*result, destX + x, startY + y);
        const float A = a.a + d.a * (1 - a.a);
        sw::Color out;
        out.r = (a.r * a.a + d.r * d.a * (1 - a.a)) / A;
        out.g = (a.g * a.a + d.g * d.a * (1 - a.a)) / A;
        out.b = (a.b * a.a + d.b * d.a * (1 - a.a)) / A;
        out.a = A;
        SetPixelUp(*result, destX + x, startY + y, out);
      }
    }
    result->Apply();
    offset += gw + litterSpacing;
  }
  return result;
}

}  // namespace game
