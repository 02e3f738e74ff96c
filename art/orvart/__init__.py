"""Generators for Orvandel's pictures: each module returns build jobs (an SVG master and
the files made from it); build.py renders them."""
