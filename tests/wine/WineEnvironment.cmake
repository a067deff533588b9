# knotwell_wine_environment(<variable> <64|32> <prefix>): the environment of
# a test that runs Windows programs under the side of Debian's Wine of that
# word size, quietly, in a throw-away prefix of that size, as
# tests/wine/wine_test reads it: the loader KNOTWELL_WINE, its server
# KNOTWELL_WINESERVER, WINEPREFIX and WINEARCH.
function(knotwell_wine_environment variable bits prefix)
  if(bits EQUAL 64)
    set(wine /usr/lib/wine/wine64)
    set(wineserver /usr/lib/wine/wineserver64)
  else()
    set(wine /usr/lib/wine/wine)
    set(wineserver /usr/lib/wine/wineserver32)
  endif()
  set(${variable} "KNOTWELL_WINE=${wine};KNOTWELL_WINESERVER=${wineserver};WINEPREFIX=${prefix};WINEARCH=win${bits};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=" PARENT_SCOPE)
endfunction()
