// The picture in grey tones, coloured by u_tint.
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

uniform vec4 u_tint;

void main()
{
    vec4 colour = texture2D(FW_Texture0, v_texCoord) * v_fragmentColor;
    float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey * u_tint.rgb, colour.a);
}
