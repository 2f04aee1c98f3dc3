# The game's pictures: each line rasterises one SVG of art/ at build time into the build tree's
# generated/pictures/NAME.png (never into assets/), as the sounds are synthesised.
#   busbay_picture(NAME SVG-FILE WIDTH HEIGHT)
busbay_picture(icon-256 art/icon.svg 256 256)
# The icon's smaller sizes for the desktop's icon theme (installed as hicolor NxN).
busbay_picture(icon-128 art/icon.svg 128 128)
busbay_picture(icon-64 art/icon.svg 64 64)
# The icons of the apps the cross-promotion popup advertises (assets/settings/ads.json).
busbay_picture(app-harbour-tug art/app-harbour-tug.svg 256 256)
busbay_picture(app-tram-tracks art/app-tram-tracks.svg 256 256)
busbay_picture(app-cargo-crane art/app-cargo-crane.svg 256 256)
