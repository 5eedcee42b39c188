#pragma once
// 4x4 matrices as the whole engine lays them out: sixteen floats row by row,
// applied to row vectors standing on the left (v' = v x M), so a translation
// sits in elements 12 to 14 and in A x B the transform A acts first. OpenGL
// receives the same sixteen floats (it reads them column by column and
// multiplies column vectors, which is the same transform).
//
// Two families of free routines compute the same results: the matrix* family
// serves the Direct3D 9 code, the mat4* family the Direct3D 8 code. Nothing
// is checked: a zero width, height or depth range gives infinities.

// A matrix that starts as the identity.
class KMatrix {
public:
  KMatrix() { setIdentity(); }
  void setIdentity();
  void setTranslation(float x, float y, float z);
  // this x other, into a new matrix.
  KMatrix operator*(const KMatrix &other) const;

  float m[16];
};

// A plain sixteen-float matrix whose construction does nothing (module
// globals of this type start zero-filled).
struct KRawMatrix {
  float m[16];
  // this x other by value.
  KRawMatrix matrixProduct(const KRawMatrix &other) const;
};

// --- Direct3D 9 family. out may be a, b or both.
void matrixMultiply(float *out, const float *a, const float *b);
float *matrixIdentity(float *m);
void matrixTranslation(float *out, float x, float y, float z);
void matrixScaling(float *out, float sx, float sy, float sz);
void matrixRotationZ(float *out, float radians);
void matrixOrthoLH(float *out, float w, float h, float zn, float zf);

// --- Direct3D 8 family. out may be a or b.
float *mat4Multiply(float *out, const float *a, const float *b);
float *mat4Identity(float *m);
void mat4Translation(float *m, float x, float y, float z);
void mat4Scaling(float *m, float sx, float sy, float sz);
void mat4RotationZ(float *m, float radians);
void mat4OrthoLH(float *m, float w, float h, float zn, float zf);

// One family's routines, for code that serves both back ends.
struct KMatrixFamily {
  void (*multiply)(float *out, const float *a, const float *b);
  float *(*identity)(float *m);
  void (*translation)(float *out, float x, float y, float z);
  void (*scaling)(float *out, float sx, float sy, float sz);
  void (*rotationZ)(float *out, float radians);
  void (*orthoLH)(float *out, float w, float h, float zn, float zf);
};
extern const KMatrixFamily kMatrixFamily9;  // matrix*
extern const KMatrixFamily kMatrixFamily8;  // mat4*
