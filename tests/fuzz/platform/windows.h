// The few Windows declarations the text conversion uses, for its native fuzz
// build; code_pages.cpp answers them with code pages of its own.
#pragma once

#include <cstdint>

typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef int BOOL;
typedef BOOL* LPBOOL;
typedef const char* LPCCH;
typedef char* LPSTR;
typedef const wchar_t* LPCWCH;
typedef wchar_t* LPWSTR;  // the units are 16-bit: code_pages.cpp reads and writes them as such
#define WINAPI

UINT WINAPI GetACP();
BOOL WINAPI IsValidCodePage(UINT codePage);
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH bytes, int count, LPWSTR units, int capacity);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH units, int count, LPSTR bytes, int capacity,
                               LPCCH defaultChar, LPBOOL usedDefault);
