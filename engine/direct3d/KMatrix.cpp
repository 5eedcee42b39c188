/*
 * Builds and multiplies 4x4 float matrices stored row by row, with the translation in the last
 * row, so a point is a row vector on the left. The same operations come in two families that agree
 * mathematically but may differ in the last bits, because they order and round their sums
 * differently. The two tables at the end offer them behind one set of function pointers.
 * KRawMatrix multiplies with the first family, KMatrix with the second.
 */
#include "KMatrix.h"

#include <cmath>
#include <cstring>

void KMatrix::setIdentity() { matrixIdentity(m); }

void KMatrix::setTranslation(float x, float y, float z) { matrixTranslation(m, x, y, z); }

KMatrix KMatrix::operator*(const KMatrix &other) const {
  KMatrix r;
  // With row vectors, the product applies this matrix first and other second.
  mat4Multiply(r.m, m, other.m);
  return r;
}

KRawMatrix KRawMatrix::matrixProduct(const KRawMatrix &other) const {
  KRawMatrix r;
  matrixMultiply(r.m, m, other.m);
  return r;
}

namespace {
// One element of a x b, paired as the Direct3D 9 family sums it.
inline float pairedSum(double a0, double a1, double a2, double a3, const float *b, int j) {
  // The terms are added in double as 0 with 2 and 1 with 3, then rounded once. Another order could
  // change the last bit.
  return (float)((a0 * b[j] + a2 * b[8 + j]) + (a1 * b[4 + j] + a3 * b[12 + j]));
}
}  // namespace

void matrixMultiply(float *out, const float *a, const float *b) {
  float copy[16];
  // out may be a, b or both. When it is both, b is copied, which leaves the case that the row loop
  // handles.
  if (a == out && b == out) {
    std::memcpy(copy, b, sizeof copy);
    b = copy;
  }
  if (b != out) {
    // Row by row: row i of a is read whole before row i of out is written.
    for (int i = 0; i < 4; i++) {
      const double a0 = a[i * 4], a1 = a[i * 4 + 1], a2 = a[i * 4 + 2], a3 = a[i * 4 + 3];
      float row[4];
      for (int j = 0; j < 4; j++)
        row[j] = pairedSum(a0, a1, a2, a3, b, j);
      for (int j = 0; j < 4; j++)
        out[i * 4 + j] = row[j];
    }
    return;
  }
  // b is out, a is not: column by column, column j of b read before written.
  for (int j = 0; j < 4; j++) {
    // Puts column j where pairedSum looks with index 0. For j = 2 it saves b[2], b[6], b[10] and
    // b[14], the same four places that are overwritten below.
    const float col[16] = {b[j], 0, 0, 0, b[4 + j], 0, 0, 0, b[8 + j], 0, 0, 0, b[12 + j]};
    float result[4];
    for (int i = 0; i < 4; i++)
      result[i] = pairedSum(a[i * 4], a[i * 4 + 1], a[i * 4 + 2], a[i * 4 + 3], col, 0);
    for (int i = 0; i < 4; i++)
      out[i * 4 + j] = result[i];
  }
}

float *matrixIdentity(float *m) {
  // The diagonal lies at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; i++)
    m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return m;
}

void matrixTranslation(float *out, float x, float y, float z) {
  matrixIdentity(out);
  out[12] = x;
  out[13] = y;
  out[14] = z;
}

void matrixScaling(float *out, float sx, float sy, float sz) {
  std::memset(out, 0, 16 * sizeof(float));
  out[0] = sx;
  out[5] = sy;
  out[10] = sz;
  out[15] = 1.0f;
}

void matrixRotationZ(float *out, float radians) {
  const double s = std::sin((double)radians), c = std::cos((double)radians);
  std::memset(out, 0, 16 * sizeof(float));
  // A quarter turn takes (1, 0) to (0, 1). Sine and cosine are computed in double and rounded when
  // stored.
  out[0] = (float)c;
  out[1] = (float)s;
  out[4] = (float)-s;
  out[5] = (float)c;
  out[10] = 1.0f;
  out[15] = 1.0f;
}

void matrixOrthoLH(float *out, float w, float h, float zn, float zf) {
  std::memset(out, 0, 16 * sizeof(float));
  // Maps depth zn to 0 and zf to 1. With zn = 1 and zf = 101 the scale is 0.01 and the offset
  // -0.01, so 101 gives 1.01 - 0.01 = 1. zf must differ from zn, and w and h must not be 0.
  out[10] = 1.0f / (zf - zn);
  out[0] = 2.0f / w;
  out[5] = 2.0f / h;
  out[14] = -(zn * out[10]);
  out[15] = 1.0f;
}

float *mat4Multiply(float *out, const float *a, const float *b) {
  // The result is collected here first, so out may be a or b.
  float r[16];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double s = 0;
      for (int k = 0; k < 4; k++)
        s += (double)a[i * 4 + k] * b[k * 4 + j];
      r[i * 4 + j] = (float)s;
    }
  std::memcpy(out, r, sizeof r);
  return out;
}

// Identity, translation and scaling come out bit for bit the same in both
// families.
float *mat4Identity(float *m) { return matrixIdentity(m); }
void mat4Translation(float *m, float x, float y, float z) { matrixTranslation(m, x, y, z); }
void mat4Scaling(float *m, float sx, float sy, float sz) { matrixScaling(m, sx, sy, sz); }

void mat4RotationZ(float *m, float radians) {
  // These are the float versions of cos and sin, so the results can differ slightly from
  // matrixRotationZ.
  const float c = std::cos(radians), s = std::sin(radians);
  mat4Identity(m);
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
}

void mat4OrthoLH(float *m, float w, float h, float zn, float zf) {
  mat4Identity(m);
  m[0] = 2.0f / w;
  m[5] = 2.0f / h;
  m[10] = 1.0f / (zf - zn);
  // Divides once instead of multiplying by the rounded m[10] as matrixOrthoLH does. For 1 and 101
  // both give about -0.01.
  m[14] = zn / (zn - zf);
}

const KMatrixFamily kMatrixFamily9 = {&matrixMultiply,  &matrixIdentity, &matrixTranslation,
                                      &matrixScaling,   &matrixRotationZ, &matrixOrthoLH};
// mat4Multiply returns a pointer while this slot holds a function without a result, hence the
// wrapper. The entries must stay in the same order as in the table above.
const KMatrixFamily kMatrixFamily8 = {
    [](float *out, const float *a, const float *b) { mat4Multiply(out, a, b); },
    &mat4Identity, &mat4Translation, &mat4Scaling, &mat4RotationZ, &mat4OrthoLH};
