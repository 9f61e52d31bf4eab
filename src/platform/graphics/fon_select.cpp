// Font selection: the option string of _setfont and the choice among the registered faces.
#include "platform/graphics/fon_select.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace platform {

namespace {

// Capping after every digit keeps the next step within int: at most 32767 * 10 + 9 = 327679. It
// also lets clamp_cell narrow to int16_t without loss.
inline constexpr int k_max_number = 32767;

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_face(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Digits at s[i...]: their value (saturated) and i moved past them; -1 when there are none.
int read_number(std::string_view s, std::size_t& i) {
  // On -1 the index stays put, so the caller goes on with the character after the letter.
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
  int value = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    value = std::min(k_max_number, value * 10 + (s[i] - '0'));
    ++i;
  }
  return value;
}

// Asking for both fixed and proportional, or both raster and vector, rules out every face.
bool passes_filters(const FontFace& f, const FontOptions& o) {
  bool fixed = f.pixwidth != 0;
  if (o.fixed_only && !fixed) return false;
  if (o.proportional_only && fixed) return false;
  if (o.raster_only && f.vector) return false;
  if (o.vector_only && !f.vector) return false;
  return true;
}

// A requested size of 0 becomes 1.
int16_t clamp_cell(long v) { return static_cast<int16_t>(std::clamp<long>(v, 1, k_max_number)); }

// A vector font is drawn in exactly the cell asked for; a missing side keeps the proportions.
void scale_vector(const FontFace& f, const FontOptions& o, FontChoice& c) {
  int width = nominal_width(f);
  long h = o.height >= 0 ? o.height : f.pixheight;
  // With only a height given, a face 16 high and 8 wide asked for h40 gets width 8 * 40 / 16 = 20.
  // The font reader refuses a zero pixheight, which would break this division.
  long w = o.width >= 0 ? o.width
           : o.height >= 0 ? std::lround(static_cast<double>(width) * h / f.pixheight)
                           : width;
  c.scaled_height = clamp_cell(h);
  c.scaled_width = clamp_cell(w);
}

FontChoice chosen(const std::vector<FontFace>& faces, int index, const FontOptions& o) {
  FontChoice c;
  c.index = index;
  const FontFace& f = faces[static_cast<std::size_t>(index)];
  // A raster face leaves the scaled cell at 0 by 0.
  if (f.vector) scale_vector(f, o, c);
  return c;
}

}  // namespace

int16_t nominal_width(const FontFace& face) {
  return face.pixwidth != 0 ? face.pixwidth : face.avgwidth;
}

FontOptions parse_font_options(std::string_view s) {
  FontOptions o;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = lower(s[i++]);
    switch (c) {
      case 't':
        // A t without a quote right after it is skipped; a name with no closing quote runs to the
        // end of the string.
        if (i < s.size() && s[i] == '\'') {
          std::size_t end = s.find('\'', i + 1);
          if (end == std::string_view::npos) end = s.size();
          o.has_face = true;
          o.face = std::string(s.substr(i + 1, end - i - 1));
          i = end < s.size() ? end + 1 : end;
        }
        break;
      // The larger value wins when an option repeats, so h12h8 gives 12, and a bare h (-1) cannot
      // erase an earlier number.
      case 'h': o.height = std::max(o.height, read_number(s, i)); break;
      case 'w': o.width = std::max(o.width, read_number(s, i)); break;
      case 'n': o.number = std::max(o.number, read_number(s, i)); break;
      case 'b': o.best = true; break;
      case 'f': o.fixed_only = true; break;
      case 'p': o.proportional_only = true; break;
      case 'r': o.raster_only = true; break;
      case 'v': o.vector_only = true; break;
      default: break;  // separators
    }
  }
  return o;
}

FontChoice choose_font(const std::vector<FontFace>& faces, const FontOptions& o) {
  // A number overrides the name, filters and b; height and width then only scale a vector face. n0
  // or a number past the last face selects nothing.
  if (o.number >= 0) {
    if (o.number < 1 || static_cast<std::size_t>(o.number) > faces.size()) return {};
    return chosen(faces, o.number - 1, o);
  }
  bool face_registered = false;
  if (o.has_face)
    for (const FontFace& f : faces)
      if (passes_filters(f, o) && same_face(f.facename, o.face)) face_registered = true;
  // A named face that no face passing the filters carries is dropped as a condition under b;
  // without b it leaves nothing to choose.
  bool need_face = o.has_face && (face_registered || !o.best);

  int best = -1;
  std::tuple<int, int, int> best_key{};
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const FontFace& f = faces[i];
    if (!passes_filters(f, o) || (need_face && !same_face(f.facename, o.face))) continue;
    int dh = f.vector || o.height < 0 ? 0 : std::abs(f.pixheight - o.height);
    int dw = f.vector || o.width < 0 ? 0 : std::abs(nominal_width(f) - o.width);
    if (!o.best) {
      if (dh == 0 && dw == 0) return chosen(faces, static_cast<int>(i), o);
      continue;
    }
    // Tuples compare left to right: for h16 w8, a 15 by 8 raster face scores {1, 0, 0} and loses
    // to a vector face's {0, 0, 1}.
    std::tuple<int, int, int> key{dh, dw, f.vector ? 1 : 0};
    if (best < 0 || key < best_key) {
      best = static_cast<int>(i);
      best_key = key;
    }
  }
  if (best < 0) return {};
  return chosen(faces, best, o);
}

}  // namespace platform
