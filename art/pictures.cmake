# The game's pictures: each line rasterises one SVG of art/ at build time into the build tree's
# generated/pictures/NAME.png (never into assets/), as the sounds are synthesised.
#   busbay_picture(NAME SVG-FILE WIDTH HEIGHT)
busbay_picture(icon-256 art/icon.svg 256 256)
