# Writes the page's service worker into SITE: backends/web/sw.js (TEMPLATE) with each of FILES (names in
# SITE, a ;-list) and its SHA-256, and a VERSION made from them, so any change of any file is a new worker
# and a new cache. Run by the browser build after the page's files are made: cmake -DSITE=... -P this.
set(files "")
set(all "")
foreach(f ${FILES})
  if(NOT EXISTS "${SITE}/${f}")
    message(FATAL_ERROR "the page has no ${f} in ${SITE}")
  endif()
  file(SHA256 "${SITE}/${f}" hash)
  if(NOT files STREQUAL "")
    string(APPEND files ", ")
  endif()
  string(APPEND files "\"${f}\": \"${hash}\"")
  string(APPEND all "${f} ${hash}\n")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${TEMPLATE}" sw)
string(REPLACE "@HR_VERSION@" "${version}" sw "${sw}")
string(REPLACE "@HR_FILES@" "{${files}}" sw "${sw}")
# Whole or not at all: a server may be serving the folder while it is built.
file(WRITE "${SITE}/sw.js.part" "${sw}")
file(RENAME "${SITE}/sw.js.part" "${SITE}/sw.js")
