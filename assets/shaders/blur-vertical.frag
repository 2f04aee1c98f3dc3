// One pass of the level's blur: a 9-tap Gaussian along y, sampled in 5 fetches by letting the
// linear filter blend neighbouring texels. _Radius stretches the taps (1 = one texel apart).
#version 120

uniform sampler2D texture;
uniform vec2 texelSize;
uniform float _Radius;

void main() {
    vec2 uv = gl_TexCoord[0].xy;
    vec2 stepSize = vec2(0.0, texelSize.y * _Radius);
    vec4 sum = texture2D(texture, uv) * 0.2270270270;
    sum += texture2D(texture, uv + stepSize * 1.3846153846) * 0.3162162162;
    sum += texture2D(texture, uv - stepSize * 1.3846153846) * 0.3162162162;
    sum += texture2D(texture, uv + stepSize * 3.2307692308) * 0.0702702703;
    sum += texture2D(texture, uv - stepSize * 3.2307692308) * 0.0702702703;
    gl_FragColor = sum * gl_Color;
}
