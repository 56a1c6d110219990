// Barcode details records: construction, field access and destruction.
//
// The records keep their arrays as a pointer and a separate count that
// Python can change.  The module remembers the size of every array that it
// stores (and, when a count is first changed, of an array the SDK made, whose
// count is right until then), so that the getters, and the copies made here,
// read no more than an array holds; a null array reads as empty.  A setter
// that replaces an array frees the old one with the allocator of its class:
// delete[] for the byte arrays, free for the PDF417 codewords.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "barcode_module.h"
#include "call.h"
#include "fields.h"

namespace vrt::barcode {

using veltrane::vtsl::CAztecDetails;
using veltrane::vtsl::CBarcodeDetails;
using veltrane::vtsl::CDataMatrixDetails;
using veltrane::vtsl::COneDCodeDetails;
using veltrane::vtsl::CPDF417Details;
using veltrane::vtsl::CQRCodeDetails;

namespace {

constexpr Param kDetails{TypeId::CBarcodeDetails, "veltrane::vtsl::CBarcodeDetails *"};
constexpr Param kOneD{TypeId::COneDCodeDetails, "veltrane::vtsl::COneDCodeDetails *"};
constexpr Param kOneDRef{TypeId::COneDCodeDetails, "veltrane::vtsl::COneDCodeDetails const &"};
constexpr Param kQR{TypeId::CQRCodeDetails, "veltrane::vtsl::CQRCodeDetails *"};
constexpr Param kPDF417{TypeId::CPDF417Details, "veltrane::vtsl::CPDF417Details *"};
constexpr Param kDataMatrix{TypeId::CDataMatrixDetails, "veltrane::vtsl::CDataMatrixDetails *"};
constexpr Param kAztec{TypeId::CAztecDetails, "veltrane::vtsl::CAztecDetails *"};
constexpr Param kBytePointer{TypeId::UnsignedChar, "unsigned char *"};

// ---------------------------------------------------------------------------
// The sizes of the arrays held by details records, by address.
class ArraySizes {
 public:
  void Store(const void* array, std::size_t size) {
    if (array) sizes_[array] = size;
  }
  void Forget(const void* array) {
    if (array) sizes_.erase(array);
  }
  // Before a count changes: an array that this module did not store was
  // made by the SDK together with its count.
  void Adopt(const void* array, int count) {
    if (array && sizes_.find(array) == sizes_.end()) sizes_[array] = count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  // How many elements may be read of an array said to hold `count`.
  std::size_t Readable(const void* array, int count) const {
    if (!array || count <= 0) return 0;
    const auto known = sizes_.find(array);
    const auto n = static_cast<std::size_t>(count);
    return known == sizes_.end() ? n : std::min(n, known->second);
  }

 private:
  std::unordered_map<const void*, std::size_t> sizes_;
};

// Never destroyed: records may still die while the interpreter shuts down.
ArraySizes& Sizes() {
  static auto* sizes = new ArraySizes;
  return *sizes;
}

// Replaces the array of a record, freeing the old one with `release`.  The
// pointer fields of these records may lie below their natural alignment, so
// they are read and written with LoadField and StoreField.
template <auto Array, class E = std::remove_pointer_t<FieldValue<Array>>>
void ReplaceArray(FieldClass<Array>* object, E* array, std::size_t size, void (*release)(E*)) {
  E* old = LoadField<Array>(object);
  if (old != array) {
    Sizes().Forget(old);
    release(old);
    StoreField<Array>(object, array);
  }
  Sizes().Store(array, size);
}

void DeleteBytes(unsigned char* array) { delete[] array; }
void FreeCodewords(unsigned int* array) { std::free(array); }

// ---------------------------------------------------------------------------
// Arrays with a count: the count's setter, the bytes and codewords getters.
template <auto Array, auto Count>
PyObject* SetArrayCount(PyObject* args, const char* name, const Param& self) {
  Call call(args, name, 2);
  auto* object = call.pointer<FieldClass<Count>>(1, self);
  const int count = call.Int(2);
  if (!call) return nullptr;
  if (object) {
    Sizes().Adopt(LoadField<Array>(object), object->*Count);
    object->*Count = count;
  }
  return NoneResult();
}

template <auto Array, auto Count>
PyObject* GetByteArray(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  auto* object = call.self<FieldClass<Array>>(self);
  if (!call) return nullptr;
  const unsigned char* bytes = LoadField<Array>(object);
  const std::size_t n = Sizes().Readable(bytes, object->*Count);
  return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes), static_cast<Py_ssize_t>(n));
}

// A COneDCodeDetails byte array takes over the memory of an unsigned char *
// proxy (or null from None).  Such a pointer carries no length, so none of
// its bytes are known to be valid: the length becomes 0 and stays within
// that.  None as the record checks the value but takes nothing over.
template <auto Array, auto Length>
PyObject* SetOneDBytes(PyObject* args, const char* name) {
  Call call(args, name, 2);
  COneDCodeDetails* object = call.pointer<COneDCodeDetails>(1, kOneD);
  unsigned char* bytes =
      object ? call.disown<unsigned char>(kBytePointer, 2) : call.pointer<unsigned char>(2, kBytePointer);
  if (!call) return nullptr;
  if (object && LoadField<Array>(object) != bytes) {
    ReplaceArray<Array>(object, bytes, 0, DeleteBytes);
    object->*Length = 0;
  }
  return NoneResult();
}

// The record's lengths, clamped to what its arrays hold while it is copied.
class ClampedLengths {
 public:
  explicit ClampedLengths(COneDCodeDetails* d) : d_(d) {
    saved_[0] = Clamp(d->startCharsBytes, d->startCharsBytesLength);
    saved_[1] = Clamp(d->stopCharsBytes, d->stopCharsBytesLength);
    saved_[2] = Clamp(d->checkDigitBytes, d->checkDigitBytesLength);
  }
  ~ClampedLengths() {
    d_->startCharsBytesLength = saved_[0];
    d_->stopCharsBytesLength = saved_[1];
    d_->checkDigitBytesLength = saved_[2];
  }
  ClampedLengths(const ClampedLengths&) = delete;
  ClampedLengths& operator=(const ClampedLengths&) = delete;

 private:
  static int Clamp(const unsigned char* array, int& length) {
    const int saved = length;
    length = static_cast<int>(Sizes().Readable(array, length));
    return saved;
  }
  COneDCodeDetails* d_;
  int saved_[3];
};

// ---------------------------------------------------------------------------
// CQRCodeDetails.codewords: a copy of non-empty bytes.
constexpr const char kQRCodewordsSet[] = "CQRCodeDetails_codewords_set";

PyObject* CQRCodeDetails_codewords_set(PyObject*, PyObject* args) {
  Call call(args, kQRCodewordsSet, 2);
  CQRCodeDetails* object = call.pointer<CQRCodeDetails>(1, kQR);
  int size = 0;
  const unsigned char* data = call.Bytes(2, &size);
  if (!call) return nullptr;
  if (!object) return NoneResult();
  auto* copy = new unsigned char[static_cast<std::size_t>(size)];
  std::memcpy(copy, data, static_cast<std::size_t>(size));
  ReplaceArray<&CQRCodeDetails::codewords>(object, copy, static_cast<std::size_t>(size), DeleteBytes);
  object->codewordsCount = size;
  return NoneResult();
}

// ---------------------------------------------------------------------------
// CPDF417Details.codewords: a list of ints from 0 to 2**31-1.

// A new malloc'd array of the list's codewords (null for an empty list);
// false, with nothing allocated and no Python error, for anything else.
bool ListToCodewords(PyObject* object, unsigned int** array, std::size_t* count) {
  if (!PyList_Check(object)) return false;
  const Py_ssize_t n = PyList_GET_SIZE(object);
  if (n > INT_MAX) return false;
  unsigned int* values = nullptr;
  if (n > 0) {
    values = static_cast<unsigned int*>(std::malloc(static_cast<std::size_t>(n) * sizeof(unsigned int)));
    if (!values) return false;
  }
  // Reading an int runs no Python code: the list keeps its size.
  for (Py_ssize_t i = 0; i < n; ++i) {
    int value = 0;
    if (AsInt(PyList_GET_ITEM(object, i), &value) != kOk || value < 0) {
      std::free(values);
      return false;
    }
    values[i] = static_cast<unsigned int>(value);
  }
  *array = values;
  *count = static_cast<std::size_t>(n);
  return true;
}

PyObject* CPDF417Details_codewords_set(PyObject*, PyObject* args) {
  Call call(args, "CPDF417Details_codewords_set", 2);
  CPDF417Details* object = call.pointer<CPDF417Details>(1, kPDF417);
  if (!call) return nullptr;
  if (!object) return NoneResult();  // the value is not looked at
  unsigned int* codewords = nullptr;
  std::size_t count = 0;
  if (!ListToCodewords(call.arg(2), &codewords, &count)) {
    call.fail(ERR_TYPE, 2, "unsigned int *");  // the record keeps what it had
    return nullptr;
  }
  ReplaceArray<&CPDF417Details::codewords>(object, codewords, count, FreeCodewords);
  object->codewordsCount = static_cast<int>(count);
  return NoneResult();
}

PyObject* CPDF417Details_codewords_get(PyObject*, PyObject* arg) {
  Call call(OneArg{}, arg, "CPDF417Details_codewords_get");
  const CPDF417Details* object = call.self<CPDF417Details>(kPDF417);
  if (!call) return nullptr;
  const std::size_t n = Sizes().Readable(object->codewords, object->codewordsCount);
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(n));
  for (std::size_t i = 0; list && i < n; ++i) {
    PyObject* value = PyLong_FromUnsignedLong(object->codewords[i]);
    if (!value) {
      Py_CLEAR(list);
      break;
    }
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), value);
  }
  return list;
}

// ---------------------------------------------------------------------------
// Constructors.

// A constructor that takes the first given ints of N, the others defaulted;
// the dispatcher has checked that every argument is a 32-bit int.
template <class T, int N, T* (*Make)(const int*)>
PyObject* NewFromInts(PyObject* args, const char* name, TypeId type, const int (&defaults)[N],
                      const char* const (&texts)[N]) {
  Call call(args, name, 0, N);
  int values[N];
  for (int i = 0; i < N; ++i) values[i] = i < call.size() ? call.Int(i + 1, texts[i]) : defaults[i];
  if (!call) return nullptr;
  return NewObject(Make(values), type);
}

CQRCodeDetails* MakeQR(const int* v) {
  return new CQRCodeDetails(v[0], v[1], static_cast<QRCodeErrorCorrectionLevel>(v[2]), v[3], v[4], v[5], v[6],
                            v[7], v[8]);
}
CPDF417Details* MakePDF417(const int* v) { return new CPDF417Details(v[0], v[1], v[2], v[3], v[4]); }
CDataMatrixDetails* MakeDataMatrix(const int* v) { return new CDataMatrixDetails(v[0], v[1], v[2], v[3], v[4]); }
CAztecDetails* MakeAztec(const int* v) { return new CAztecDetails(v[0], v[1], v[2]); }

constexpr const char* kFiveInts[] = {"int", "int", "int", "int", "int"};
constexpr const char* kThreeInts[] = {"int", "int", "int"};
constexpr const char* kQRTexts[] = {"int", "int", "QRCodeErrorCorrectionLevel", "int", "int",
                                    "int", "int", "int", "int"};
constexpr int kQRDefaults[] = {-1, -1, QRECL_ERROR_CORRECTION_H, -1, -1, -1, -1, -1, -1};
constexpr int kFiveDefaults[] = {-1, -1, -1, -1, -1};
constexpr int kThreeDefaults[] = {-1, -1, -1};

PyObject* NewQR(PyObject*, PyObject* args) {
  return NewFromInts<CQRCodeDetails, 9, MakeQR>(args, "new_CQRCodeDetails", TypeId::CQRCodeDetails, kQRDefaults,
                                                kQRTexts);
}
PyObject* NewPDF417(PyObject*, PyObject* args) {
  return NewFromInts<CPDF417Details, 5, MakePDF417>(args, "new_CPDF417Details", TypeId::CPDF417Details,
                                                    kFiveDefaults, kFiveInts);
}
PyObject* NewDataMatrix(PyObject*, PyObject* args) {
  return NewFromInts<CDataMatrixDetails, 5, MakeDataMatrix>(args, "new_CDataMatrixDetails",
                                                            TypeId::CDataMatrixDetails, kFiveDefaults, kFiveInts);
}
PyObject* NewAztec(PyObject*, PyObject* args) {
  return NewFromInts<CAztecDetails, 3, MakeAztec>(args, "new_CAztecDetails", TypeId::CAztecDetails,
                                                  kThreeDefaults, kThreeInts);
}

constexpr auto kNewQRForms = IntPrefixForms<9>(NewQR);
constexpr auto kNewPDF417Forms = IntPrefixForms<5>(NewPDF417);
constexpr auto kNewDataMatrixForms = IntPrefixForms<5>(NewDataMatrix);
constexpr auto kNewAztecForms = IntPrefixForms<3>(NewAztec);

#define VT_QR_PROTOTYPE "    veltrane::vtsl::CQRCodeDetails::CQRCodeDetails"
constexpr const char kNewQROverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CQRCodeDetails'.\n"
    "  Possible C/C++ prototypes are:\n"
    VT_QR_PROTOTYPE "(int,int,QRCodeErrorCorrectionLevel,int,int,int,int,int,int)\n"
    VT_QR_PROTOTYPE "(int,int,QRCodeErrorCorrectionLevel,int,int,int,int,int)\n"
    VT_QR_PROTOTYPE "(int,int,QRCodeErrorCorrectionLevel,int,int,int,int)\n"
    VT_QR_PROTOTYPE "(int,int,QRCodeErrorCorrectionLevel,int,int,int)\n"
    VT_QR_PROTOTYPE "(int,int,QRCodeErrorCorrectionLevel,int,int)\n"
    VT_QR_PROTOTYPE "(int,int,QRCodeErrorCorrectionLevel,int)\n"
    VT_QR_PROTOTYPE "(int,int,QRCodeErrorCorrectionLevel)\n"
    VT_QR_PROTOTYPE "(int,int)\n"
    VT_QR_PROTOTYPE "(int)\n"
    VT_QR_PROTOTYPE "()\n";
#undef VT_QR_PROTOTYPE

// The overload text of a constructor of up to five ints.
#define VT_FIVE_INTS_OVERLOADS(Class)                                                       \
  "Wrong number or type of arguments for overloaded function 'new_" #Class "'.\n"           \
  "  Possible C/C++ prototypes are:\n"                                                      \
  "    veltrane::vtsl::" #Class "::" #Class "(int,int,int,int,int)\n"                       \
  "    veltrane::vtsl::" #Class "::" #Class "(int,int,int,int)\n"                           \
  "    veltrane::vtsl::" #Class "::" #Class "(int,int,int)\n"                               \
  "    veltrane::vtsl::" #Class "::" #Class "(int,int)\n"                                   \
  "    veltrane::vtsl::" #Class "::" #Class "(int)\n"                                       \
  "    veltrane::vtsl::" #Class "::" #Class "()\n"
constexpr const char kNewPDF417Overloads[] = VT_FIVE_INTS_OVERLOADS(CPDF417Details);
constexpr const char kNewDataMatrixOverloads[] = VT_FIVE_INTS_OVERLOADS(CDataMatrixDetails);
#undef VT_FIVE_INTS_OVERLOADS

constexpr const char kNewAztecOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_CAztecDetails'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::vtsl::CAztecDetails::CAztecDetails(int,int,int)\n"
    "    veltrane::vtsl::CAztecDetails::CAztecDetails(int,int)\n"
    "    veltrane::vtsl::CAztecDetails::CAztecDetails(int)\n"
    "    veltrane::vtsl::CAztecDetails::CAztecDetails()\n";

constexpr const char kNewOneDOverloads[] =
    "Wrong number or type of arguments for overloaded function 'new_COneDCodeDetails'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    veltrane::vtsl::COneDCodeDetails::COneDCodeDetails()\n"
    "    veltrane::vtsl::COneDCodeDetails::COneDCodeDetails(veltrane::vtsl::COneDCodeDetails const &)\n";

PyObject* NewOneDEmpty(PyObject*, PyObject* args) {
  Call call(args, "new_COneDCodeDetails", 0);
  if (!call) return nullptr;
  return NewObject(new COneDCodeDetails(), TypeId::COneDCodeDetails);
}

// The SDK's copy reads each array by its length: clamped for the copy.
PyObject* NewOneDCopy(PyObject*, PyObject* args) {
  Call call(args, "new_COneDCodeDetails", 1);
  COneDCodeDetails* other = call.reference<COneDCodeDetails>(1, kOneDRef);
  if (!call) return nullptr;
  ClampedLengths clamped(other);
  return NewObject(new COneDCodeDetails(*other), TypeId::COneDCodeDetails);
}

const Form kNewOneDForms[] = {
    {NewOneDEmpty, 0, {}},
    {NewOneDCopy, 1, {AcceptReference(TypeId::COneDCodeDetails)}},
};

PyObject* new_CBarcodeDetails(PyObject*, PyObject*) {
  return NewObject(new CBarcodeDetails(), TypeId::CBarcodeDetails);
}

// delete_<Class>: the object's arrays are forgotten before it frees them.
template <class T>
PyObject* DeleteDetails(PyObject* arg, const char* name, const Param& self) {
  Call call(OneArg{}, arg, name);
  T* object = call.disown<T>(self);
  if (!call) return nullptr;
  ForgetDetailsArrays(object);
  delete object;  // virtual: the most derived class's destructor
  return NoneResult();
}

}  // namespace

void ForgetDetailsArrays(const CBarcodeDetails* details) {
  if (auto* oneD = dynamic_cast<const COneDCodeDetails*>(details)) {
    Sizes().Forget(oneD->startCharsBytes);
    Sizes().Forget(oneD->stopCharsBytes);
    Sizes().Forget(oneD->checkDigitBytes);
  } else if (auto* qr = dynamic_cast<const CQRCodeDetails*>(details)) {
    Sizes().Forget(qr->codewords);
  } else if (auto* pdf = dynamic_cast<const CPDF417Details*>(details)) {
    Sizes().Forget(pdf->codewords);
  }
}

}  // namespace vrt::barcode

// Rows of the method table.
#define VT_DETAILS_ENTRIES(Class, self)                                                                    \
  {"delete_" #Class,                                                                                       \
   [](PyObject*, PyObject* a) { return ::vrt::barcode::DeleteDetails<Class>(a, "delete_" #Class, self); }, \
   METH_O, nullptr},                                                                                       \
      VT_REGISTER_ENTRY(Class, ::vrt::TypeId::Class)

// A count that goes with an array: its setter, then its getter.
#define VT_COUNT_FIELD(Class, field, array, self)                                                              \
  {#Class "_" #field "_set",                                                                                  \
   [](PyObject*, PyObject* a) {                                                                               \
     return ::vrt::barcode::SetArrayCount<&Class::array, &Class::field>(a, #Class "_" #field "_set", self);   \
   },                                                                                                         \
   METH_VARARGS, nullptr},                                                                                    \
      VT_FIELD_GETTER_ROW(Class, field, GetScalarField, self)

#define VT_BYTES_GETTER(Class, field, count, self)                                                            \
  {#Class "_" #field "_get",                                                                                 \
   [](PyObject*, PyObject* a) {                                                                              \
     return ::vrt::barcode::GetByteArray<&Class::field, &Class::count>(a, #Class "_" #field "_get", self);   \
   },                                                                                                        \
   METH_O, nullptr}

#define VT_ONED_BYTES_FIELD(field)                                                                          \
  {"COneDCodeDetails_" #field "_set",                                                                        \
   [](PyObject*, PyObject* a) {                                                                              \
     return ::vrt::barcode::SetOneDBytes<&COneDCodeDetails::field, &COneDCodeDetails::field##Length>(        \
         a, "COneDCodeDetails_" #field "_set");                                                              \
   },                                                                                                        \
   METH_VARARGS, nullptr},                                                                                   \
      VT_BYTES_GETTER(COneDCodeDetails, field, field##Length, kOneD),                                       \
      VT_COUNT_FIELD(COneDCodeDetails, field##Length, field, kOneD)

namespace vrt::barcode {

Methods DetailsMethods() {
  return {
      {"new_CBarcodeDetails", new_CBarcodeDetails, METH_NOARGS, nullptr},
      VT_DETAILS_ENTRIES(CBarcodeDetails, kDetails),

      VT_DISPATCH_ENTRY("new_COneDCodeDetails", kNewOneDOverloads, kNewOneDForms),
      VT_ONED_BYTES_FIELD(startCharsBytes),
      VT_ONED_BYTES_FIELD(stopCharsBytes),
      VT_ONED_BYTES_FIELD(checkDigitBytes),
      VT_FLOAT_ARRAY_FIELD(COneDCodeDetails, startPatternRange, kOneD, "float [2]"),
      VT_FLOAT_ARRAY_FIELD(COneDCodeDetails, middlePatternRange, kOneD, "float [2]"),
      VT_FLOAT_ARRAY_FIELD(COneDCodeDetails, endPatternRange, kOneD, "float [2]"),
      VT_CHAR_ARRAY_FIELD(COneDCodeDetails, reserved, kOneD, "char [8]"),
      VT_DETAILS_ENTRIES(COneDCodeDetails, kOneD),

      VT_DISPATCH_ENTRY("new_CQRCodeDetails", kNewQROverloads, kNewQRForms.data(), kNewQRForms.size()),
      VT_SCALAR_FIELD(CQRCodeDetails, rows, kQR, kQR, "int"),
      VT_SCALAR_FIELD(CQRCodeDetails, columns, kQR, kQR, "int"),
      VT_SCALAR_FIELD(CQRCodeDetails, errorCorrectionLevel, kQR, kQR, "QRCodeErrorCorrectionLevel"),
      VT_SCALAR_FIELD(CQRCodeDetails, version, kQR, kQR, "int"),
      VT_SCALAR_FIELD(CQRCodeDetails, model, kQR, kQR, "int"),
      VT_SCALAR_FIELD(CQRCodeDetails, mode, kQR, kQR, "int"),
      VT_SCALAR_FIELD(CQRCodeDetails, page, kQR, kQR, "int"),
      VT_SCALAR_FIELD(CQRCodeDetails, totalPage, kQR, kQR, "int"),
      VT_SCALAR_FIELD(CQRCodeDetails, parityData, kQR, kQR, "unsigned char"),
      VT_SCALAR_FIELD(CQRCodeDetails, dataMaskPattern, kQR, kQR, "int"),
      {"CQRCodeDetails_codewords_set", CQRCodeDetails_codewords_set, METH_VARARGS, nullptr},
      VT_BYTES_GETTER(CQRCodeDetails, codewords, codewordsCount, kQR),
      VT_COUNT_FIELD(CQRCodeDetails, codewordsCount, codewords, kQR),
      VT_DETAILS_ENTRIES(CQRCodeDetails, kQR),

      VT_DISPATCH_ENTRY("new_CPDF417Details", kNewPDF417Overloads, kNewPDF417Forms.data(), kNewPDF417Forms.size()),
      VT_SCALAR_FIELD(CPDF417Details, rows, kPDF417, kPDF417, "int"),
      VT_SCALAR_FIELD(CPDF417Details, columns, kPDF417, kPDF417, "int"),
      VT_SCALAR_FIELD(CPDF417Details, errorCorrectionLevel, kPDF417, kPDF417, "int"),
      VT_SCALAR_FIELD(CPDF417Details, hasLeftRowIndicator, kPDF417, kPDF417, "int"),
      VT_SCALAR_FIELD(CPDF417Details, hasRightRowIndicator, kPDF417, kPDF417, "int"),
      {"CPDF417Details_codewords_set", CPDF417Details_codewords_set, METH_VARARGS, nullptr},
      {"CPDF417Details_codewords_get", CPDF417Details_codewords_get, METH_O, nullptr},
      VT_DETAILS_ENTRIES(CPDF417Details, kPDF417),

      VT_DISPATCH_ENTRY("new_CDataMatrixDetails", kNewDataMatrixOverloads, kNewDataMatrixForms.data(),
                        kNewDataMatrixForms.size()),
      VT_SCALAR_FIELD(CDataMatrixDetails, rows, kDataMatrix, kDataMatrix, "int"),
      VT_SCALAR_FIELD(CDataMatrixDetails, columns, kDataMatrix, kDataMatrix, "int"),
      VT_SCALAR_FIELD(CDataMatrixDetails, dataRegionRows, kDataMatrix, kDataMatrix, "int"),
      VT_SCALAR_FIELD(CDataMatrixDetails, dataRegionColumns, kDataMatrix, kDataMatrix, "int"),
      VT_SCALAR_FIELD(CDataMatrixDetails, dataRegionNumber, kDataMatrix, kDataMatrix, "int"),
      VT_DETAILS_ENTRIES(CDataMatrixDetails, kDataMatrix),

      VT_DISPATCH_ENTRY("new_CAztecDetails", kNewAztecOverloads, kNewAztecForms.data(), kNewAztecForms.size()),
      VT_SCALAR_FIELD(CAztecDetails, rows, kAztec, kAztec, "int"),
      VT_SCALAR_FIELD(CAztecDetails, columns, kAztec, kAztec, "int"),
      VT_SCALAR_FIELD(CAztecDetails, layerNumber, kAztec, kAztec, "int"),
      VT_DETAILS_ENTRIES(CAztecDetails, kAztec),
  };
}

}  // namespace vrt::barcode
