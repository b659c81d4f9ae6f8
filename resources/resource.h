// Resource ids shared by quintar.rc and the Windows code that loads the icons
// (LoadImage(instance, MAKEINTRESOURCE(IDI_QUINTAR), ...)).
#ifndef QUINTAR_RESOURCES_RESOURCE_H_
#define QUINTAR_RESOURCES_RESOURCE_H_

// The lowest icon id is the one Explorer shows for the executable.
#define IDI_QUINTAR 101
#define IDI_QUINTAR_SMALL 102

// The script includes no SDK header, so it compiles the same with rc.exe, windres and
// llvm-rc; these are the SDK's values. Only the resource compiler sees them, so C++
// code that includes this header next to <windows.h> gets no redefinition.
#ifdef RC_INVOKED
#ifndef CREATEPROCESS_MANIFEST_RESOURCE_ID
#define CREATEPROCESS_MANIFEST_RESOURCE_ID 1
#endif
#ifndef RT_MANIFEST
#define RT_MANIFEST 24
#endif
#endif

#endif  // QUINTAR_RESOURCES_RESOURCE_H_
